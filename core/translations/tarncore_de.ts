<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Tarn</name>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Mixed</source>
        <translation>Gemischt</translation>
    </message>
    <message>
        <source>Forces discarding</source>
        <translation>Erzwingt Verwerfen</translation>
    </message>
    <message>
        <source>Discarded</source>
        <translation>Verworfen</translation>
    </message>
    <message>
        <source>Numerical data stored</source>
        <translation>Zahlenwerte gespeichert</translation>
    </message>
    <message>
        <source>Numerical data and image stored</source>
        <translation>Zahlenwerte und Bild gespeichert</translation>
    </message>
</context>
<context>
    <name>TarnClassInfo</name>
    <message>
        <source>Undefined</source>
        <translation>Undefiniert</translation>
    </message>
</context>
<context>
    <name>TarnImageObservation</name>
    <message>
        <source>Could not decode %1.</source>
        <translation>%1 konnte nicht dekodiert werden.</translation>
    </message>
    <message>
        <source>Could not read %1: %2</source>
        <translation>%1 konnte nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>TarnOutputInfo</name>
    <message>
        <source>Undefined</source>
        <translation>Undefiniert</translation>
    </message>
</context>
</TS>
