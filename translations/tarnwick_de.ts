<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>About</name>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>ActionNotice</name>
    <message>
        <source>Notice</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Ausblenden</translation>
    </message>
</context>
<context>
    <name>ActivityArea</name>
    <message>
        <source>Your filing history starts here</source>
        <translation>Hier beginnt Ihr Ablageverlauf</translation>
    </message>
    <message>
        <source>Files you move in this workspace can be restored here.</source>
        <translation>Dateien, die Sie in diesem Arbeitsbereich verschieben, lassen sich hier wiederherstellen.</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
</context>
<context>
    <name>AgeFilter</name>
    <message>
        <source>Any age</source>
        <translation>Beliebiges Alter</translation>
    </message>
    <message>
        <source>Older than a week</source>
        <translation>Älter als eine Woche</translation>
    </message>
    <message>
        <source>Older than a month</source>
        <translation>Älter als ein Monat</translation>
    </message>
    <message>
        <source>Older than 3 months</source>
        <translation>Älter als 3 Monate</translation>
    </message>
    <message>
        <source>Older than a year</source>
        <translation>Älter als ein Jahr</translation>
    </message>
    <message>
        <source> older than a week</source>
        <translation> älter als eine Woche</translation>
    </message>
    <message>
        <source> older than a month</source>
        <translation> älter als ein Monat</translation>
    </message>
    <message>
        <source> older than 3 months</source>
        <translation> älter als 3 Monate</translation>
    </message>
    <message>
        <source> older than a year</source>
        <translation> älter als ein Jahr</translation>
    </message>
</context>
<context>
    <name>Application</name>
    <message>
        <source>Tarnwick is already running for this user.</source>
        <translation>Tarnwick läuft für diesen Benutzer bereits.</translation>
    </message>
</context>
<context>
    <name>FileArea</name>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Search names or sources</source>
        <translation>Namen oder Quellen suchen</translation>
    </message>
    <message>
        <source>Clear search</source>
        <translation>Suche leeren</translation>
    </message>
    <message>
        <source>Show files by age</source>
        <translation>Dateien nach Alter zeigen</translation>
    </message>
    <message>
        <source>Show only the files that arrived before a time</source>
        <translation>Nur Dateien zeigen, die vor einem Zeitpunkt angekommen sind</translation>
    </message>
    <message>
        <source>Select every copy except one in each group (%1)</source>
        <translation>In jeder Gruppe alle Kopien bis auf eine auswählen (%1)</translation>
    </message>
    <message>
        <source>Selects every copy except one in each group shown, keeping one file of each</source>
        <translation>Wählt in jeder angezeigten Gruppe alle Kopien bis auf eine aus, sodass von jeder Datei eine bleibt</translation>
    </message>
    <message>
        <source>File Provenance Inspector</source>
        <translation>Herkunft der Datei</translation>
    </message>
    <message>
        <source>Show the recorded source for a file</source>
        <translation>Die aufgezeichnete Quelle einer Datei zeigen</translation>
    </message>
    <message>
        <source>File by type…</source>
        <translation>Nach Typ ablegen …</translation>
    </message>
    <message>
        <source>Archive…</source>
        <translation>Archivieren …</translation>
    </message>
    <message>
        <source>Move to Trash…</source>
        <translation>In den Papierkorb verschieben …</translation>
    </message>
    <message>
        <source>Select Extra Copies</source>
        <translation>Überzählige Kopien auswählen</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>In den Papierkorb verschieben</translation>
    </message>
    <message>
        <source>No matching files</source>
        <translation>Keine passenden Dateien</translation>
    </message>
    <message>
        <source>Reading folder</source>
        <translation>Ordner wird gelesen</translation>
    </message>
    <message>
        <source>No files here</source>
        <translation>Hier sind keine Dateien</translation>
    </message>
    <message>
        <source>Try another name or source.</source>
        <translation>Versuchen Sie einen anderen Namen oder eine andere Quelle.</translation>
    </message>
    <message>
        <source>Files appear here as soon as the folder has been read.</source>
        <translation>Die Dateien erscheinen hier, sobald der Ordner gelesen ist.</translation>
    </message>
    <message>
        <source>Files appear here after your folder is scanned.</source>
        <translation>Die Dateien erscheinen hier, sobald Ihr Ordner durchsucht ist.</translation>
    </message>
    <message>
        <source>Select files to organize</source>
        <translation>Dateien zum Ordnen auswählen</translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation>%1 ausgewählt</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Newest</source>
        <translation>Neueste</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Im Dateimanager zeigen</translation>
    </message>
    <message>
        <source>Copy Source Address</source>
        <translation>Quelladresse kopieren</translation>
    </message>
    <message>
        <source>No file here is%1.</source>
        <translation>Keine Datei hier ist%1.</translation>
    </message>
    <message>
        <source>Largest</source>
        <translation>Größte</translation>
    </message>
</context>
<context>
    <name>FileList</name>
    <message>
        <source>Source unrecorded</source>
        <translation>Quelle nicht aufgezeichnet</translation>
    </message>
    <message>
        <source>Matching file content</source>
        <translation>Gleicher Dateiinhalt</translation>
    </message>
    <message>
        <source>Kept</source>
        <translation>Behalten</translation>
    </message>
    <message numerus="yes">
        <source>Match %1 · %n identical data streams</source>
        <translation>
            <numerusform>Gruppe %1 · %n identischer Datenstrom</numerusform>
            <numerusform>Gruppe %1 · %n identische Datenströme</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Filing</name>
    <message>
        <source>File by type</source>
        <translation>Nach Typ ablegen</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archivieren</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>In den Papierkorb verschieben</translation>
    </message>
</context>
<context>
    <name>FilingConfirmation</name>
    <message>
        <source>%1 and more</source>
        <translation>%1 und weitere</translation>
    </message>
    <message>
        <source>Trash</source>
        <translation>Papierkorb</translation>
    </message>
    <message>
        <source>Inbox</source>
        <translation>Eingang</translation>
    </message>
    <message>
        <source>&lt;file type&gt;</source>
        <translation>&lt;Dateityp&gt;</translation>
    </message>
    <message>
        <source>Recovery requires the file to remain in Trash.</source>
        <translation>Zum Wiederherstellen muss die Datei im Papierkorb bleiben.</translation>
    </message>
    <message>
        <source>Restore these files from Activity.</source>
        <translation>Sie können diese Dateien im Verlauf wiederherstellen.</translation>
    </message>
    <message>
        <source>Frees %1 once the Trash is emptied; one copy of each file stays in the inbox.</source>
        <translation>Gibt %1 frei, sobald der Papierkorb geleert ist; von jeder Datei bleibt eine Kopie im Eingang.</translation>
    </message>
    <message>
        <source>%1 will be archived as %2</source>
        <translation>%1 wird als %2 archiviert</translation>
    </message>
    <message>
        <source>%1 will be filed as %2</source>
        <translation>%1 wird als %2 abgelegt</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message numerus="yes">
        <source>And %n more under new names.</source>
        <translation>
            <numerusform>Und %n weitere unter neuem Namen.</numerusform>
            <numerusform>Und %n weitere unter neuen Namen.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 · %n selected</source>
        <translation>
            <numerusform>%1 · %n ausgewählt</numerusform>
            <numerusform>%1 · %n ausgewählt</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HeaderBar</name>
    <message>
        <source>Sample inbox</source>
        <translation>Beispiel-Eingang</translation>
    </message>
    <message>
        <source>Local folder</source>
        <translation>Lokaler Ordner</translation>
    </message>
    <message>
        <source>Refresh folder</source>
        <translation>Ordner aktualisieren</translation>
    </message>
    <message>
        <source>Monitoring paused</source>
        <translation>Überwachung pausiert</translation>
    </message>
</context>
<context>
    <name>HeroBand</name>
    <message>
        <source>Download inbox</source>
        <translation>Download-Eingang</translation>
    </message>
    <message numerus="yes">
        <source>%Ln files</source>
        <translation>
            <numerusform>%Ln Datei</numerusform>
            <numerusform>%Ln Dateien</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files</source>
        <translation>
            <numerusform>%n Datei</numerusform>
            <numerusform>%n Dateien</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n matching groups</source>
        <translation>
            <numerusform>%n übereinstimmende Gruppe</numerusform>
            <numerusform>%n übereinstimmende Gruppen</numerusform>
        </translation>
    </message>
    <message>
        <source>Disk images and installer packages in this folder</source>
        <translation>Datenträgerabbilder und Installationspakete in diesem Ordner</translation>
    </message>
    <message numerus="yes">
        <source>%n recorded actions</source>
        <translation>
            <numerusform>%n aufgezeichnete Aktion</numerusform>
            <numerusform>%n aufgezeichnete Aktionen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Review %n duplicate groups</source>
        <translation>
            <numerusform>%n Duplikatgruppe prüfen</numerusform>
            <numerusform>%n Duplikatgruppen prüfen</numerusform>
        </translation>
    </message>
    <message>
        <source>Filing journal</source>
        <translation>Ablageprotokoll</translation>
    </message>
    <message>
        <source>Local library</source>
        <translation>Lokale Bibliothek</translation>
    </message>
</context>
<context>
    <name>HistoryDelegate</name>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message>
        <source>Trash</source>
        <translation>Papierkorb</translation>
    </message>
    <message numerus="yes">
        <source>Undo the whole action (%Ln files)</source>
        <translation>
            <numerusform>Ganze Aktion rückgängig machen (%Ln Datei)</numerusform>
            <numerusform>Ganze Aktion rückgängig machen (%Ln Dateien)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Kind</name>
    <message>
        <source>Documents</source>
        <translation>Dokumente</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Archives</source>
        <translation>Archive</translation>
    </message>
    <message>
        <source>Installers</source>
        <translation>Installer</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>Medien</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Sonstiges</translation>
    </message>
</context>
<context>
    <name>Library</name>
    <message>
        <source>Could not save the local library. Check available disk space.</source>
        <translation>Die lokale Bibliothek konnte nicht gespeichert werden. Prüfen Sie den freien Speicherplatz.</translation>
    </message>
    <message>
        <source>Could not save the local library: %1.</source>
        <translation>Die lokale Bibliothek konnte nicht gespeichert werden: %1.</translation>
    </message>
    <message>
        <source>Could not open the local library.</source>
        <translation>Die lokale Bibliothek konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Could not prepare the local library.</source>
        <translation>Die lokale Bibliothek konnte nicht vorbereitet werden.</translation>
    </message>
    <message>
        <source>Could not read the local library.</source>
        <translation>Die lokale Bibliothek konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Could not read a saved record.</source>
        <translation>Ein gespeicherter Eintrag konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Could not prepare a library write.</source>
        <translation>Das Schreiben in die Bibliothek konnte nicht vorbereitet werden.</translation>
    </message>
    <message>
        <source>Could not clear history.</source>
        <translation>Der Verlauf konnte nicht geleert werden.</translation>
    </message>
    <message>
        <source>This action cannot be restored in the current folder.</source>
        <translation>Diese Aktion kann im aktuellen Ordner nicht wiederhergestellt werden.</translation>
    </message>
    <message>
        <source>Open the Trash in your file manager. If the file is still there, restore it from there.</source>
        <translation>Öffnen Sie den Papierkorb in Ihrem Dateimanager. Liegt die Datei noch dort, stellen Sie sie von dort aus wieder her.</translation>
    </message>
    <message>
        <source>Reconnect the inbox folder.</source>
        <translation>Verbinden Sie den Eingangsordner erneut.</translation>
    </message>
    <message>
        <source>Restore this item from the Trash in your file manager. Resolve any name conflict first.</source>
        <translation>Stellen Sie dieses Objekt in Ihrem Dateimanager aus dem Papierkorb wieder her. Lösen Sie vorher etwaige Namenskonflikte.</translation>
    </message>
    <message>
        <source>This file moved or changed. Check its location in your file manager.</source>
        <translation>Diese Datei wurde verschoben oder geändert. Prüfen Sie ihren Ort in Ihrem Dateimanager.</translation>
    </message>
    <message>
        <source>The filing destination must be an accessible folder.</source>
        <translation>Das Ablageziel muss ein zugänglicher Ordner sein.</translation>
    </message>
    <message>
        <source>Review the saved destination.</source>
        <translation>Prüfen Sie das gespeicherte Ziel.</translation>
    </message>
    <message>
        <source>Original location unavailable. Resolve any name conflict in your file manager before retrying.</source>
        <translation>Der ursprüngliche Ort ist nicht verfügbar. Lösen Sie etwaige Namenskonflikte in Ihrem Dateimanager, bevor Sie es erneut versuchen.</translation>
    </message>
    <message>
        <source>%1 changed. Refresh and review it again.</source>
        <translation>%1 wurde geändert. Aktualisieren Sie und prüfen Sie die Datei erneut.</translation>
    </message>
    <message>
        <source>Could not create the filing folder.</source>
        <translation>Der Ablageordner konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Could not move %1. Check for a name conflict or permission change.</source>
        <translation>%1 konnte nicht verschoben werden. Prüfen Sie, ob ein Namenskonflikt besteht oder sich Berechtigungen geändert haben.</translation>
    </message>
    <message>
        <source>Could not move %1 to the Trash</source>
        <translation>%1 konnte nicht in den Papierkorb verschoben werden</translation>
    </message>
    <message>
        <source>Could not move %1 to the Trash because %2 is not a private trash folder of this user</source>
        <translation>%1 konnte nicht in den Papierkorb verschoben werden, weil %2 kein privater Papierkorb-Ordner dieses Benutzers ist</translation>
    </message>
</context>
<context>
    <name>MainView</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message numerus="yes">
        <source>%Ln files moved to the Trash</source>
        <translation>
            <numerusform>%Ln Datei in den Papierkorb verschoben</numerusform>
            <numerusform>%Ln Dateien in den Papierkorb verschoben</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln files archived</source>
        <translation>
            <numerusform>%Ln Datei archiviert</numerusform>
            <numerusform>%Ln Dateien archiviert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln files filed by type</source>
        <translation>
            <numerusform>%Ln Datei nach Typ abgelegt</numerusform>
            <numerusform>%Ln Dateien nach Typ abgelegt</numerusform>
        </translation>
    </message>
    <message>
        <source>A file named %1 is already in %2. Restore this one as %3?</source>
        <translation>In %2 liegt bereits eine Datei namens %1. Diese als %3 wiederherstellen?</translation>
    </message>
    <message>
        <source>A file named %1 is already in the folder. Restore this one as %2?</source>
        <translation>Im Ordner liegt bereits eine Datei namens %1. Diese als %2 wiederherstellen?</translation>
    </message>
    <message>
        <source>Restore as %1</source>
        <translation>Als %1 wiederherstellen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Connect Folder…</source>
        <translation>Ordner verbinden …</translation>
    </message>
    <message>
        <source>Refresh Inbox</source>
        <translation>Eingang aktualisieren</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Einstellungen …</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>About Tarnwick</source>
        <translation>Über Tarnwick</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Nach Aktualisierungen suchen …</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Rückgängig: %1</translation>
    </message>
</context>
<context>
    <name>MoveState</name>
    <message>
        <source>Pending</source>
        <translation>Ausstehend</translation>
    </message>
    <message>
        <source>Filed</source>
        <translation>Abgelegt</translation>
    </message>
    <message>
        <source>Trashed</source>
        <translation>Im Papierkorb</translation>
    </message>
    <message>
        <source>Check Trash</source>
        <translation>Papierkorb prüfen</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Übersprungen</translation>
    </message>
    <message>
        <source>Restoring</source>
        <translation>Wird wiederhergestellt</translation>
    </message>
    <message>
        <source>Restored</source>
        <translation>Wiederhergestellt</translation>
    </message>
    <message>
        <source>Needs Review</source>
        <translation>Zu prüfen</translation>
    </message>
    <message>
        <source>Gone</source>
        <translation>Nicht mehr vorhanden</translation>
    </message>
</context>
<context>
    <name>ProvenanceInspector</name>
    <message>
        <source>File Provenance Inspector</source>
        <translation>Herkunft der Datei</translation>
    </message>
    <message>
        <source>Close inspector</source>
        <translation>Herkunftsanzeige schließen</translation>
    </message>
    <message>
        <source>File details</source>
        <translation>Dateidetails</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Im Dateimanager zeigen</translation>
    </message>
    <message>
        <source>Multiple files selected. Select one to inspect its recorded source.</source>
        <translation>Mehrere Dateien ausgewählt. Wählen Sie eine aus, um ihre aufgezeichnete Quelle zu sehen.</translation>
    </message>
    <message>
        <source>Select a file in the list to see where it came from.</source>
        <translation>Wählen Sie eine Datei in der Liste aus, um zu sehen, woher sie stammt.</translation>
    </message>
    <message>
        <source>Recorded source</source>
        <translation>Aufgezeichnete Quelle</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Added</source>
        <translation>Hinzugefügt</translation>
    </message>
    <message>
        <source>Matching content</source>
        <translation>Gleicher Inhalt</translation>
    </message>
    <message>
        <source>Another file has the same size and full SHA-256 hash. Review both copies before filing.</source>
        <translation>Eine andere Datei hat dieselbe Größe und denselben vollständigen SHA-256-Hash. Prüfen Sie beide Kopien, bevor Sie sie ablegen.</translation>
    </message>
</context>
<context>
    <name>Rules</name>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>Any kind</source>
        <translation>Beliebige Art</translation>
    </message>
    <message>
        <source>&amp;Kind:</source>
        <translation>&amp;Art:</translation>
    </message>
    <message>
        <source>Any source, or a site such as bank.example</source>
        <translation>Beliebige Quelle oder eine Website wie bank.example</translation>
    </message>
    <message>
        <source>&amp;From:</source>
        <translation>&amp;Von:</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>enthält</translation>
    </message>
    <message>
        <source>matches the pattern</source>
        <translation>passt zum Muster</translation>
    </message>
    <message>
        <source>How the file name is compared</source>
        <translation>Wie der Dateiname verglichen wird</translation>
    </message>
    <message>
        <source>Any name; a pattern such as *.pdf</source>
        <translation>Beliebiger Name; ein Muster wie *.pdf</translation>
    </message>
    <message>
        <source>File na&amp;me:</source>
        <translation>Dateina&amp;me:</translation>
    </message>
    <message>
        <source>&amp;Age:</source>
        <translation>Al&amp;ter:</translation>
    </message>
    <message>
        <source>Any size</source>
        <translation>Beliebige Größe</translation>
    </message>
    <message>
        <source>Size unit</source>
        <translation>Größeneinheit</translation>
    </message>
    <message>
        <source>&amp;Larger than:</source>
        <translation>&amp;Größer als:</translation>
    </message>
    <message>
        <source>Only e&amp;xtra copies of duplicate files</source>
        <translation>Nur &amp;überzählige Kopien doppelter Dateien</translation>
    </message>
    <message>
        <source>File by type</source>
        <translation>Nach Typ ablegen</translation>
    </message>
    <message>
        <source>File into a folder</source>
        <translation>In einen Ordner ablegen</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archivieren</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>In den Papierkorb verschieben</translation>
    </message>
    <message>
        <source>&amp;Then:</source>
        <translation>&amp;Dann:</translation>
    </message>
    <message>
        <source>A folder inside the connected folder, such as Filed/Bank</source>
        <translation>Ein Ordner im verbundenen Ordner, etwa Filed/Bank</translation>
    </message>
    <message>
        <source>F&amp;older:</source>
        <translation>&amp;Ordner:</translation>
    </message>
    <message>
        <source>Apply by &amp;itself to files that arrive or age into it</source>
        <translation>Von &amp;selbst auf Dateien anwenden, die ankommen oder mit der Zeit dazu passen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save Rule</source>
        <translation>Regel speichern</translation>
    </message>
    <message>
        <source>Would move now: %1</source>
        <translation>Würde jetzt verschieben: %1</translation>
    </message>
    <message numerus="yes">
        <source>%Ln files</source>
        <translation>
            <numerusform>%Ln Datei</numerusform>
            <numerusform>%Ln Dateien</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> and %Ln more</source>
        <translation>
            <numerusform> und %Ln weitere</numerusform>
            <numerusform> und %Ln weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to move now</source>
        <translation>Im Moment nichts zu verschieben</translation>
    </message>
    <message>
        <source>Say once what should happen to a kind of download</source>
        <translation>Legen Sie einmal fest, was mit einer Art von Download geschehen soll</translation>
    </message>
    <message numerus="yes">
        <source>%n rules</source>
        <translation>
            <numerusform>%n Regel</numerusform>
            <numerusform>%n Regeln</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 would move now</source>
        <translation>Würde jetzt %1 verschieben</translation>
    </message>
    <message>
        <source>Nothing for this rule now</source>
        <translation>Im Moment nichts für diese Regel</translation>
    </message>
    <message>
        <source>The files the chosen rule would move appear here. An earlier rule decides a file first.</source>
        <translation>Hier erscheinen die Dateien, die die gewählte Regel verschieben würde. Über eine Datei entscheidet zuerst eine frühere Regel.</translation>
    </message>
    <message>
        <source>by the rule “%1”</source>
        <translation>durch die Regel „%1“</translation>
    </message>
    <message>
        <source>%1 moved %2</source>
        <translation>%1 %2 verschoben</translation>
    </message>
    <message numerus="yes">
        <source>%1 moved by %n rules</source>
        <translation>
            <numerusform>%1 durch %n Regel verschoben</numerusform>
            <numerusform>%1 durch %n Regeln verschoben</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: %2, %3</source>
        <translation>%1: %2, %3</translation>
    </message>
    <message>
        <source>%1 will take the name %2</source>
        <translation>%1 erhält den Namen %2</translation>
    </message>
    <message>
        <source>Kept in the inbox as the last copy of its content: %1</source>
        <translation>Im Eingang behalten als letzte Kopie ihres Inhalts: %1</translation>
    </message>
    <message>
        <source>Restore these files from Activity.</source>
        <translation>Sie können diese Dateien im Verlauf wiederherstellen.</translation>
    </message>
    <message>
        <source>Apply Rules</source>
        <translation>Regeln anwenden</translation>
    </message>
    <message>
        <source>Apply Rules · %1</source>
        <translation>Regeln anwenden · %1</translation>
    </message>
    <message>
        <source>Rules</source>
        <translation>Regeln</translation>
    </message>
    <message>
        <source>Rule</source>
        <translation>Regel</translation>
    </message>
    <message>
        <source>Would move now</source>
        <translation>Würde jetzt verschieben</translation>
    </message>
    <message>
        <source>By itself</source>
        <translation>Von selbst</translation>
    </message>
    <message>
        <source>New Rule…</source>
        <translation>Neue Regel …</translation>
    </message>
    <message>
        <source>Edit…</source>
        <translation>Bearbeiten …</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Apply Rules…</source>
        <translation>Regeln anwenden …</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Dokumente</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Archives</source>
        <translation>Archive</translation>
    </message>
    <message>
        <source>Installers</source>
        <translation>Installer</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>Medien</translation>
    </message>
    <message>
        <source>Other files</source>
        <translation>Sonstige Dateien</translation>
    </message>
    <message>
        <source>Filed by type</source>
        <translation>Nach Typ abgelegt</translation>
    </message>
    <message>
        <source>Trash</source>
        <translation>Papierkorb</translation>
    </message>
    <message>
        <source> from %1</source>
        <translation> von %1</translation>
    </message>
    <message>
        <source> named like “%1”</source>
        <translation> mit Namen wie „%1“</translation>
    </message>
    <message>
        <source> with “%1” in the name</source>
        <translation> mit „%1“ im Namen</translation>
    </message>
    <message>
        <source> larger than %1</source>
        <translation> größer als %1</translation>
    </message>
    <message>
        <source> that are extra copies</source>
        <translation>, die überzählige Kopien sind</translation>
    </message>
    <message>
        <source>Name a folder inside the connected folder, such as Filed/Bank.</source>
        <translation>Geben Sie einen Ordner im verbundenen Ordner an, etwa Filed/Bank.</translation>
    </message>
    <message>
        <source>The name pattern cannot be read.</source>
        <translation>Das Namensmuster ist ungültig.</translation>
    </message>
    <message>
        <source>Sizes cannot be negative.</source>
        <translation>Größen können nicht negativ sein.</translation>
    </message>
    <message>
        <source>The duplicates are still being verified. Apply the rules again once they are.</source>
        <translation>Die Duplikate werden noch geprüft. Wenden Sie die Regeln erneut an, sobald das abgeschlossen ist.</translation>
    </message>
</context>
<context>
    <name>Sections</name>
    <message>
        <source>Inbox</source>
        <translation>Eingang</translation>
    </message>
    <message>
        <source>Duplicates</source>
        <translation>Duplikate</translation>
    </message>
    <message>
        <source>Installers</source>
        <translation>Installer</translation>
    </message>
    <message>
        <source>Activity</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Rules</source>
        <translation>Regeln</translation>
    </message>
</context>
<context>
    <name>SettingsPanel</name>
    <message>
        <source>Reviews top-level local files. %1 metadata workers · up to %2 concurrent content reads.</source>
        <translation>Prüft die lokalen Dateien direkt im Ordner. %1 Threads für Metadaten · bis zu %2 Dateiinhalte gleichzeitig gelesen.</translation>
    </message>
    <message>
        <source>Sample inbox</source>
        <translation>Beispiel-Eingang</translation>
    </message>
    <message>
        <source>No folder selected</source>
        <translation>Kein Ordner ausgewählt</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Software updates</source>
        <translation>Software-Aktualisierungen</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Nach Aktualisierungen suchen …</translation>
    </message>
    <message>
        <source>This preview has no published update channel.</source>
        <translation>Diese Vorabversion hat keinen Aktualisierungskanal.</translation>
    </message>
    <message>
        <source>Folder access</source>
        <translation>Ordnerzugriff</translation>
    </message>
    <message>
        <source>Read browser download histories</source>
        <translation>Download-Verläufe der Browser lesen</translation>
    </message>
    <message>
        <source>Forget folder…</source>
        <translation>Ordner vergessen …</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Erscheinungsbild</translation>
    </message>
    <message>
        <source>Follow the system</source>
        <translation>Wie das System</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Resume monitoring</source>
        <translation>Überwachung fortsetzen</translation>
    </message>
    <message>
        <source>Pause monitoring</source>
        <translation>Überwachung pausieren</translation>
    </message>
    <message>
        <source>Forget this folder?</source>
        <translation>Diesen Ordner vergessen?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Forget folder</source>
        <translation>Ordner vergessen</translation>
    </message>
    <message>
        <source>Find where a file came from in Firefox and Chromium download histories when the file carries no recorded source.</source>
        <translation>In den Download-Verläufen von Firefox und Chromium nachsehen, woher eine Datei stammt, wenn sie selbst keine Quelle aufgezeichnet hat.</translation>
    </message>
    <message>
        <source>Shows where a file came from when the file records no source. Turning this off forgets every source found there, on screen and in the local index.</source>
        <translation>Zeigt, woher eine Datei stammt, wenn sie selbst keine Quelle aufzeichnet. Beim Ausschalten werden alle dort gefundenen Quellen vergessen, auf dem Bildschirm und im lokalen Index.</translation>
    </message>
    <message>
        <source>This clears saved access, the local index and Undo history for this folder. Your files stay where they are.</source>
        <translation>Damit werden der gespeicherte Zugriff, der lokale Index und der Rückgängig-Verlauf dieses Ordners gelöscht. Ihre Dateien bleiben, wo sie sind.</translation>
    </message>
</context>
<context>
    <name>Sidebar</name>
    <message>
        <source>Sample workspace</source>
        <translation>Zum Ausprobieren</translation>
    </message>
    <message>
        <source>Try filing these files, or connect your own folder.</source>
        <translation>Hier ausprobieren oder eigenen Ordner verbinden.</translation>
    </message>
    <message>
        <source>Workspace</source>
        <translation>Arbeitsbereich</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message numerus="yes">
        <source>%n groups</source>
        <translation>
            <numerusform>%n Gruppe</numerusform>
            <numerusform>%n Gruppen</numerusform>
        </translation>
    </message>
    <message>
        <source>Connect folder…</source>
        <translation>Ordner wählen …</translation>
    </message>
    <message>
        <source>Change folder…</source>
        <translation>Ordner ändern …</translation>
    </message>
</context>
<context>
    <name>UpdateChecker</name>
    <message>
        <source>The update server took too long to answer.</source>
        <translation>Der Aktualisierungsserver hat zu lange nicht geantwortet.</translation>
    </message>
    <message>
        <source>The update feed moved to an address that is not https.</source>
        <translation>Der Aktualisierungs-Feed ist an eine Adresse ohne https umgezogen.</translation>
    </message>
    <message>
        <source>The update feed is larger than 64 KiB.</source>
        <translation>Der Aktualisierungs-Feed ist größer als 64 KiB.</translation>
    </message>
    <message>
        <source>The update server answered with HTTP status %1.</source>
        <translation>Der Aktualisierungsserver antwortete mit dem HTTP-Status %1.</translation>
    </message>
    <message>
        <source>The update server could not be reached: %1</source>
        <translation>Der Aktualisierungsserver war nicht erreichbar: %1</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>Software-Aktualisierung</translation>
    </message>
    <message>
        <source>Tarnwick %1 is available. You have version %2.</source>
        <translation>Tarnwick %1 ist verfügbar. Sie haben Version %2.</translation>
    </message>
    <message>
        <source>Open Download Page</source>
        <translation>Download-Seite öffnen</translation>
    </message>
    <message>
        <source>Not Now</source>
        <translation>Nicht jetzt</translation>
    </message>
    <message>
        <source>Tarnwick %1 is the newest version.</source>
        <translation>Tarnwick %1 ist die neueste Version.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Tarnwick could not check for updates. %1</source>
        <translation>Tarnwick konnte nicht nach Aktualisierungen suchen. %1</translation>
    </message>
    <message>
        <source>The update feed is not signed.</source>
        <translation>Der Aktualisierungs-Feed ist nicht signiert.</translation>
    </message>
    <message>
        <source>The update feed&apos;s signature does not match this build&apos;s key.</source>
        <translation>Die Signatur des Aktualisierungs-Feeds passt nicht zum Schlüssel dieses Builds.</translation>
    </message>
    <message>
        <source>The update feed could not be read.</source>
        <translation>Der Aktualisierungs-Feed konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The update feed has no serial number.</source>
        <translation>Der Aktualisierungs-Feed hat keine Seriennummer.</translation>
    </message>
    <message>
        <source>The update feed is older than one Tarnwick has already seen.</source>
        <translation>Der Aktualisierungs-Feed ist älter als ein Feed, den Tarnwick bereits gesehen hat.</translation>
    </message>
    <message>
        <source>The update feed is older than this version of Tarnwick.</source>
        <translation>Der Aktualisierungs-Feed ist älter als diese Version von Tarnwick.</translation>
    </message>
    <message>
        <source>The update feed names no valid version.</source>
        <translation>Der Aktualisierungs-Feed nennt keine gültige Version.</translation>
    </message>
    <message>
        <source>The update feed&apos;s download page is not an https address.</source>
        <translation>Die Download-Seite im Aktualisierungs-Feed ist keine https-Adresse.</translation>
    </message>
    <message>
        <source>The update feed&apos;s download page is not a valid address.</source>
        <translation>Die Download-Seite im Aktualisierungs-Feed ist keine gültige Adresse.</translation>
    </message>
    <message>
        <source>The update feed does not say until when it is valid.</source>
        <translation>Der Aktualisierungs-Feed gibt nicht an, bis wann er gültig ist.</translation>
    </message>
    <message>
        <source>The update feed has expired.</source>
        <translation>Der Aktualisierungs-Feed ist abgelaufen.</translation>
    </message>
</context>
<context>
    <name>Workspace</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Folder access is unavailable. Choose the folder again.</source>
        <translation>Kein Zugriff auf den Ordner. Wählen Sie den Ordner erneut.</translation>
    </message>
    <message>
        <source>This folder shows the running system, not files you keep. Choose Downloads or another folder of your own.</source>
        <translation>Dieser Ordner zeigt das laufende System, keine Dateien, die Sie aufbewahren. Wählen Sie Downloads oder einen anderen eigenen Ordner.</translation>
    </message>
    <message>
        <source>Could not make %1</source>
        <translation>%1 konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>Reconnect your folder to resume reviewing it.</source>
        <translation>Verbinden Sie Ihren Ordner erneut, um ihn weiter zu prüfen.</translation>
    </message>
    <message>
        <source>Library unavailable</source>
        <translation>Bibliothek nicht verfügbar</translation>
    </message>
    <message>
        <source>Up to date</source>
        <translation>Aktuell</translation>
    </message>
    <message>
        <source>Opening library</source>
        <translation>Bibliothek wird geöffnet</translation>
    </message>
    <message>
        <source>Keep one file from each matching group in the inbox.</source>
        <translation>Behalten Sie von jeder übereinstimmenden Gruppe eine Datei im Eingang.</translation>
    </message>
    <message>
        <source>The retained copy of %1 changed. Refresh and review the group.</source>
        <translation>Die behaltene Kopie von %1 wurde geändert. Aktualisieren Sie und prüfen Sie die Gruppe erneut.</translation>
    </message>
    <message>
        <source>Use this folder</source>
        <translation>Diesen Ordner verwenden</translation>
    </message>
    <message>
        <source>Choose Downloads or another folder to review. Files move only when you confirm.</source>
        <translation>Wählen Sie Downloads oder einen anderen Ordner zum Prüfen. Dateien werden erst verschoben, wenn Sie es bestätigen.</translation>
    </message>
    <message>
        <source>Some activity could not be read and is not shown. Damaged record: %1</source>
        <translation>Ein Teil des Verlaufs konnte nicht gelesen werden und wird nicht angezeigt. Beschädigter Eintrag: %1</translation>
    </message>
    <message>
        <source>Reading folder</source>
        <translation>Ordner wird gelesen</translation>
    </message>
    <message>
        <source>Scan interrupted</source>
        <translation>Durchsuchen unterbrochen</translation>
    </message>
    <message>
        <source>Manual refresh</source>
        <translation>Manuelle Aktualisierung</translation>
    </message>
    <message numerus="yes">
        <source>And %n more.</source>
        <translation>
            <numerusform>Und %n weitere.</numerusform>
            <numerusform>Und %n weitere.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Reading %Ln items</source>
        <translation>
            <numerusform>%Ln Objekt wird gelesen</numerusform>
            <numerusform>%Ln Objekte werden gelesen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Verifying %Ln possible matches</source>
        <translation>
            <numerusform>%Ln mögliche Übereinstimmung wird geprüft</numerusform>
            <numerusform>%Ln mögliche Übereinstimmungen werden geprüft</numerusform>
        </translation>
    </message>
</context>
</TS>
