<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
    <name>Sidebar</name>
    <message numerus="yes">
        <source>%n groups</source>
        <translation>
            <numerusform>%n group</numerusform>
            <numerusform>%n groups</numerusform>
        </translation>
    </message>
</context>
</TS>
