<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ClientWindow</name>
    <message>
        <source>Qualon</source>
        <translation>Qualon</translation>
    </message>
    <message>
        <source>QUALON</source>
        <translation>QUALON</translation>
    </message>
    <message>
        <source>Acknowledge</source>
        <translation>Quittieren</translation>
    </message>
</context>
<context>
    <name>TarnClientPages</name>
    <message>
        <source>Home</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Helligkeit</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Bildausschnitt</translation>
    </message>
    <message>
        <source>Edges</source>
        <translation>Kanten</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Kalibrierung</translation>
    </message>
    <message>
        <source>Detect defects</source>
        <translation>Fehlererkennung</translation>
    </message>
    <message>
        <source>Classifier</source>
        <translation>Klassifikator</translation>
    </message>
    <message>
        <source>Defect rules</source>
        <translation>Fehlerregeln</translation>
    </message>
    <message>
        <source>Product rules</source>
        <translation>Produktregeln</translation>
    </message>
    <message>
        <source>Outputs</source>
        <translation>Ausgänge</translation>
    </message>
    <message>
        <source>Supervise</source>
        <translation>Überwachung</translation>
    </message>
    <message>
        <source>Export settings</source>
        <translation>Exporteinstellungen</translation>
    </message>
    <message>
        <source>The page &quot;%1&quot; is not available: no loaded plug-in makes the class %2.</source>
        <translation>Die Seite „%1“ ist nicht verfügbar: kein geladenes Plug-in erzeugt die Klasse %2.</translation>
    </message>
</context>
<context>
    <name>TarnClientWindow</name>
    <message>
        <source>Connecting to %1...</source>
        <translation>Verbindung zu %1 wird hergestellt...</translation>
    </message>
    <message>
        <source>Not connected to %1; trying again.</source>
        <translation>Keine Verbindung zu %1; neuer Versuch folgt.</translation>
    </message>
    <message>
        <source>Connected to %1</source>
        <translation>Verbunden mit %1</translation>
    </message>
    <message>
        <source>Connection to %1 lost; trying again.</source>
        <translation>Verbindung zu %1 verloren; neuer Versuch folgt.</translation>
    </message>
    <message>
        <source>Apply the changes made on this page?</source>
        <translation>Die Änderungen auf dieser Seite übernehmen?</translation>
    </message>
    <message>
        <source>Qualon</source>
        <translation>Qualon</translation>
    </message>
    <message>
        <source>Qualon - %1</source>
        <translation>Qualon - %1</translation>
    </message>
    <message>
        <source>Defect</source>
        <translation>Fehler</translation>
    </message>
</context>
</TS>
