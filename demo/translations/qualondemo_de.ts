<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TarnDemo</name>
    <message>
        <source>The preset %1 names the operation %2, which the engine does not have.</source>
        <translation>Die Voreinstellung %1 nennt die Operation %2, die die Engine nicht hat.</translation>
    </message>
    <message>
        <source>The preset %1 names a property that %2 does not have.</source>
        <translation>Die Voreinstellung %1 nennt eine Eigenschaft, die %2 nicht hat.</translation>
    </message>
    <message>
        <source>The preset %1 was refused the value %2.</source>
        <translation>Der Wert %2 der Voreinstellung %1 wurde abgelehnt.</translation>
    </message>
</context>
<context>
    <name>TarnEmulatorEngine</name>
    <message>
        <source>Red light</source>
        <translation>Rotes Licht</translation>
    </message>
    <message>
        <source>Yellow light</source>
        <translation>Gelbes Licht</translation>
    </message>
</context>
<context>
    <name>TarnPlasticDemoEngine</name>
    <message>
        <source>Lump</source>
        <translation>Klumpen</translation>
    </message>
    <message>
        <source>Burnt</source>
        <translation>Verbrannt</translation>
    </message>
    <message>
        <source>Wrinkle</source>
        <translation>Falte</translation>
    </message>
    <message>
        <source>Gel</source>
        <translation>Gel</translation>
    </message>
</context>
</TS>
