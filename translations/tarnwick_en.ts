<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>FileList</name>
    <message numerus="yes">
        <source>Match %1 · %n identical data streams</source>
        <translation>
            <numerusform>Match %1 · %n identical data stream</numerusform>
            <numerusform>Match %1 · %n identical data streams</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FilingConfirmation</name>
    <message numerus="yes">
        <source>And %n more under new names.</source>
        <translation>
            <numerusform>And %n more under new names.</numerusform>
            <numerusform>And %n more under new names.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 · %n selected</source>
        <translation>
            <numerusform>%1 · %n selected</numerusform>
            <numerusform>%1 · %n selected</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HeroBand</name>
    <message numerus="yes">
        <source>%Ln files</source>
        <translation>
            <numerusform>%Ln files</numerusform>
            <numerusform>%Ln files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files</source>
        <translation>
            <numerusform>%n files</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n matching groups</source>
        <translation>
            <numerusform>%n matching groups</numerusform>
            <numerusform>%n matching groups</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n recorded actions</source>
        <translation>
            <numerusform>%n recorded action</numerusform>
            <numerusform>%n recorded actions</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Review %n duplicate groups</source>
        <translation>
            <numerusform>Review %n duplicate group</numerusform>
            <numerusform>Review %n duplicate groups</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message numerus="yes">
        <source>Undo the whole action (%Ln files)</source>
        <translation>
            <numerusform>Undo the whole action (%Ln file)</numerusform>
            <numerusform>Undo the whole action (%Ln files)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainView</name>
    <message numerus="yes">
        <source>%Ln files moved to the Trash</source>
        <translation>
            <numerusform>%Ln file moved to the Trash</numerusform>
            <numerusform>%Ln files moved to the Trash</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln files archived</source>
        <translation>
            <numerusform>%Ln file archived</numerusform>
            <numerusform>%Ln files archived</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln files filed by type</source>
        <translation>
            <numerusform>%Ln file filed by type</numerusform>
            <numerusform>%Ln files filed by type</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Rules</name>
    <message numerus="yes">
        <source>%Ln files</source>
        <translation>
            <numerusform>%Ln file</numerusform>
            <numerusform>%Ln files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> and %Ln more</source>
        <translation>
            <numerusform> and %Ln more</numerusform>
            <numerusform> and %Ln more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n rules</source>
        <translation>
            <numerusform>%n rule</numerusform>
            <numerusform>%n rules</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 moved by %n rules</source>
        <translation>
            <numerusform>%1 moved by %n rule</numerusform>
            <numerusform>%1 moved by %n rules</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Sidebar</name>
    <message numerus="yes">
        <source>%n groups</source>
        <translation>
            <numerusform>%n group</numerusform>
            <numerusform>%n groups</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Workspace</name>
    <message numerus="yes">
        <source>And %n more.</source>
        <translation>
            <numerusform>And %n more.</numerusform>
            <numerusform>And %n more.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Reading %Ln items</source>
        <translation>
            <numerusform>Reading %Ln items</numerusform>
            <numerusform>Reading %Ln items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Verifying %Ln possible matches</source>
        <translation>
            <numerusform>Verifying %Ln possible matches</numerusform>
            <numerusform>Verifying %Ln possible matches</numerusform>
        </translation>
    </message>
</context>
</TS>
