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
    <message>
        <source>Not connected to %1: %2; trying again.</source>
        <translation>Keine Verbindung zu %1: %2; neuer Versuch folgt.</translation>
    </message>
</context>
</TS>
