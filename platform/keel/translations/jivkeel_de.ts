<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Jiv</name>
    <message>
        <source>Unsupported object of type 0x%1 on input &quot;%2&quot;.</source>
        <translation>Nicht unterstütztes Objekt vom Typ 0x%1 am Eingang &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>Input &quot;%1&quot; has size %2, expected %3.</source>
        <translation>Der Eingang &quot;%1&quot; hat die Größe %2, erwartet wurde %3.</translation>
    </message>
</context>
<context>
    <name>JivCameraOperation</name>
    <message>
        <source>Cannot create the camera driver &quot;%1&quot;.</source>
        <translation>Der Kameratreiber &quot;%1&quot; kann nicht erzeugt werden.</translation>
    </message>
    <message>
        <source>The camera stopped delivering frames: %1</source>
        <translation>Die Kamera liefert keine Bilder mehr: %1</translation>
    </message>
</context>
<context>
    <name>JivEngine</name>
    <message>
        <source>Unsupported engine file format %1.</source>
        <translation>Nicht unterstütztes Engine-Dateiformat %1.</translation>
    </message>
    <message>
        <source>Cannot write the engine file &quot;%1&quot;: %2</source>
        <translation>Die Engine-Datei &quot;%1&quot; kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Cannot open the engine file &quot;%1&quot;: %2</source>
        <translation>Die Engine-Datei &quot;%1&quot; kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an engine file.</source>
        <translation>&quot;%1&quot; ist keine Engine-Datei.</translation>
    </message>
    <message>
        <source>The engine file &quot;%1&quot; has the unknown format %2.</source>
        <translation>Die Engine-Datei &quot;%1&quot; hat das unbekannte Format %2.</translation>
    </message>
    <message>
        <source>%1 bytes follow the engine.</source>
        <translation>Nach der Engine folgen %1 Bytes.</translation>
    </message>
</context>
<context>
    <name>JivIoDriver</name>
    <message>
        <source>Cannot create the digital IO driver &quot;%1&quot;.</source>
        <translation>Der digitale E/A-Treiber &quot;%1&quot; kann nicht erzeugt werden.</translation>
    </message>
</context>
<context>
    <name>JivOperation</name>
    <message>
        <source>The value %1 is out of the range of the property &quot;%2&quot; of &quot;%3&quot;.</source>
        <translation>Der Wert %1 liegt außerhalb des Bereichs der Eigenschaft &quot;%2&quot; von &quot;%3&quot;.</translation>
    </message>
    <message>
        <source>The operation &quot;%1&quot; is still stopping.</source>
        <translation>Die Operation &quot;%1&quot; hält noch an.</translation>
    </message>
    <message>
        <source>The property &quot;%1&quot; of &quot;%2&quot; cannot be changed in the current state.</source>
        <translation>Die Eigenschaft &quot;%1&quot; von &quot;%2&quot; kann im jetzigen Zustand nicht geändert werden.</translation>
    </message>
    <message>
        <source>Cannot copy the operation &quot;%1&quot;: %2</source>
        <translation>Die Operation &quot;%1&quot; kann nicht kopiert werden: %2</translation>
    </message>
    <message>
        <source>A source could not start: %1</source>
        <translation>Eine Quelle konnte nicht starten: %1</translation>
    </message>
</context>
<context>
    <name>JivOperationCompound</name>
    <message>
        <source>Cannot create an operation of class &quot;%1&quot;.</source>
        <translation>Eine Operation der Klasse &quot;%1&quot; kann nicht erzeugt werden.</translation>
    </message>
    <message>
        <source>Cannot connect &quot;%1&quot; to &quot;%2&quot;.</source>
        <translation>&quot;%1&quot; kann nicht mit &quot;%2&quot; verbunden werden.</translation>
    </message>
</context>
</TS>
