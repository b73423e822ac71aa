<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>JivNetwork</name>
    <message>
        <source>%1 is larger than %2 bytes.</source>
        <translation>%1 ist größer als %2 Bytes.</translation>
    </message>
    <message>
        <source>Reading %1 was cancelled.</source>
        <translation>Das Lesen von %1 wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Could not store %1: %2</source>
        <translation>%1 konnte nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Could not open %1: it is a folder.</source>
        <translation>%1 konnte nicht geöffnet werden: es ist ein Ordner.</translation>
    </message>
    <message>
        <source>Could not open %1: %2</source>
        <translation>%1 konnte nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Could not read %1: %2</source>
        <translation>%1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Could not read %1: a request header field is malformed.</source>
        <translation>%1 konnte nicht gelesen werden: ein Feld im Anfragekopf ist fehlerhaft.</translation>
    </message>
    <message>
        <source>Could not read %1: the address is malformed.</source>
        <translation>%1 konnte nicht gelesen werden: die Adresse ist fehlerhaft.</translation>
    </message>
    <message>
        <source>Could not read %1: the server did not answer in time.</source>
        <translation>%1 konnte nicht gelesen werden: der Server hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>Could not read %1: the server sent a bad chunk.</source>
        <translation>%1 konnte nicht gelesen werden: der Server hat einen fehlerhaften Block gesendet.</translation>
    </message>
    <message>
        <source>Could not read %1: the answer is not HTTP.</source>
        <translation>%1 konnte nicht gelesen werden: die Antwort ist kein HTTP.</translation>
    </message>
    <message>
        <source>Could not read %1: the server answered %2 %3.</source>
        <translation>%1 konnte nicht gelesen werden: der Server antwortete %2 %3.</translation>
    </message>
    <message>
        <source>Could not read %1: no device to store it in.</source>
        <translation>%1 konnte nicht gelesen werden: kein Gerät zum Speichern.</translation>
    </message>
    <message>
        <source>Could not read %1: addresses of this kind are not supported.</source>
        <translation>%1 konnte nicht gelesen werden: Adressen dieser Art werden nicht unterstützt.</translation>
    </message>
</context>
</TS>
