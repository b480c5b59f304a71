<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
    <name>MainView</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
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
</TS>
