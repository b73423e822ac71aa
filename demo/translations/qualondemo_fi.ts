<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>TarnDemo</name>
    <message>
        <source>The preset %1 names the operation %2, which the engine does not have.</source>
        <translation>Esiasetus %1 nimeää operaation %2, jota moottorissa ei ole.</translation>
    </message>
    <message>
        <source>The preset %1 names a property that %2 does not have.</source>
        <translation>Esiasetus %1 nimeää ominaisuuden, jota kohteella %2 ei ole.</translation>
    </message>
    <message>
        <source>The preset %1 was refused the value %2.</source>
        <translation>Esiasetuksen %1 arvo %2 hylättiin.</translation>
    </message>
</context>
<context>
    <name>TarnEmulatorEngine</name>
    <message>
        <source>Red light</source>
        <translation>Punainen valo</translation>
    </message>
    <message>
        <source>Yellow light</source>
        <translation>Keltainen valo</translation>
    </message>
</context>
<context>
    <name>TarnPlasticDemoEngine</name>
    <message>
        <source>Lump</source>
        <translation>Kokkare</translation>
    </message>
    <message>
        <source>Burnt</source>
        <translation>Palanut</translation>
    </message>
    <message>
        <source>Wrinkle</source>
        <translation>Ryppy</translation>
    </message>
    <message>
        <source>Gel</source>
        <translation>Geeli</translation>
    </message>
</context>
</TS>
