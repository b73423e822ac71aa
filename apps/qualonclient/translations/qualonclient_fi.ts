<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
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
        <translation>Kuittaa</translation>
    </message>
</context>
<context>
    <name>TarnClientPages</name>
    <message>
        <source>The page &quot;%1&quot; is not available: no loaded plug-in makes the class %2.</source>
        <translation>Sivu ”%1” ei ole käytettävissä: mikään ladattu laajennus ei luo luokkaa %2.</translation>
    </message>
</context>
<context>
    <name>TarnClientWindow</name>
    <message>
        <source>Connecting to %1...</source>
        <translation>Yhdistetään kohteeseen %1...</translation>
    </message>
    <message>
        <source>Not connected to %1; trying again.</source>
        <translation>Ei yhteyttä kohteeseen %1; yritetään uudelleen.</translation>
    </message>
    <message>
        <source>Connected to %1</source>
        <translation>Yhdistetty kohteeseen %1</translation>
    </message>
    <message>
        <source>Connection to %1 lost; trying again.</source>
        <translation>Yhteys kohteeseen %1 katkesi; yritetään uudelleen.</translation>
    </message>
    <message>
        <source>Apply the changes made on this page?</source>
        <translation>Otetaanko tämän sivun muutokset käyttöön?</translation>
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
        <translation>Virhe</translation>
    </message>
    <message>
        <source>Not connected to %1: %2; trying again.</source>
        <translation>Ei yhteyttä kohteeseen %1: %2; yritetään uudelleen.</translation>
    </message>
</context>
</TS>
