<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>Jiv</name>
    <message>
        <source>Unsupported object of type 0x%1 on input &quot;%2&quot;.</source>
        <translation>Tyypin 0x%1 objektia ei tueta tulossa &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>Input &quot;%1&quot; has size %2, expected %3.</source>
        <translation>Tulon &quot;%1&quot; koko on %2, odotettiin %3.</translation>
    </message>
</context>
<context>
    <name>JivCameraOperation</name>
    <message>
        <source>Cannot create the camera driver &quot;%1&quot;.</source>
        <translation>Kamera-ajuria &quot;%1&quot; ei voi luoda.</translation>
    </message>
    <message>
        <source>The camera stopped delivering frames: %1</source>
        <translation>Kamera lakkasi toimittamasta kuvia: %1</translation>
    </message>
</context>
<context>
    <name>JivEngine</name>
    <message>
        <source>Unsupported engine file format %1.</source>
        <translation>Moottoritiedoston muotoa %1 ei tueta.</translation>
    </message>
    <message>
        <source>Cannot write the engine file &quot;%1&quot;: %2</source>
        <translation>Moottoritiedostoa &quot;%1&quot; ei voi kirjoittaa: %2</translation>
    </message>
    <message>
        <source>Cannot open the engine file &quot;%1&quot;: %2</source>
        <translation>Moottoritiedostoa &quot;%1&quot; ei voi avata: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an engine file.</source>
        <translation>&quot;%1&quot; ei ole moottoritiedosto.</translation>
    </message>
    <message>
        <source>The engine file &quot;%1&quot; has the unknown format %2.</source>
        <translation>Moottoritiedoston &quot;%1&quot; muoto %2 on tuntematon.</translation>
    </message>
    <message>
        <source>%1 bytes follow the engine.</source>
        <translation>Moottorin perässä on %1 tavua.</translation>
    </message>
</context>
<context>
    <name>JivIoDriver</name>
    <message>
        <source>Cannot create the digital IO driver &quot;%1&quot;.</source>
        <translation>Digitaalista IO-ajuria &quot;%1&quot; ei voi luoda.</translation>
    </message>
</context>
<context>
    <name>JivOperation</name>
    <message>
        <source>The value %1 is out of the range of the property &quot;%2&quot; of &quot;%3&quot;.</source>
        <translation>Arvo %1 on kohteen &quot;%3&quot; ominaisuuden &quot;%2&quot; alueen ulkopuolella.</translation>
    </message>
    <message>
        <source>The operation &quot;%1&quot; is still stopping.</source>
        <translation>Operaatio &quot;%1&quot; on vielä pysähtymässä.</translation>
    </message>
    <message>
        <source>The property &quot;%1&quot; of &quot;%2&quot; cannot be changed in the current state.</source>
        <translation>Kohteen &quot;%2&quot; ominaisuutta &quot;%1&quot; ei voi muuttaa nykyisessä tilassa.</translation>
    </message>
    <message>
        <source>Cannot copy the operation &quot;%1&quot;: %2</source>
        <translation>Operaatiota &quot;%1&quot; ei voi kopioida: %2</translation>
    </message>
    <message>
        <source>A source could not start: %1</source>
        <translation>Lähde ei voinut käynnistyä: %1</translation>
    </message>
</context>
<context>
    <name>JivOperationCompound</name>
    <message>
        <source>Cannot create an operation of class &quot;%1&quot;.</source>
        <translation>Luokan &quot;%1&quot; operaatiota ei voi luoda.</translation>
    </message>
    <message>
        <source>Cannot connect &quot;%1&quot; to &quot;%2&quot;.</source>
        <translation>Kohdetta &quot;%1&quot; ei voi kytkeä kohteeseen &quot;%2&quot;.</translation>
    </message>
</context>
</TS>
