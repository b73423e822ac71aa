<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>JivIoOperation</name>
    <message>
        <source>Cannot open unit %1 of the digital IO driver &quot;%2&quot;.</source>
        <translation>Die Einheit %1 des digitalen E/A-Treibers &quot;%2&quot; kann nicht geöffnet werden.</translation>
    </message>
</context>
<context>
    <name>JivPisoOperation</name>
    <message>
        <source>%1 inputs asked of &quot;%2&quot;; it takes at most %3.</source>
        <translation>%1 Eingänge von &quot;%2&quot; verlangt; es nimmt höchstens %3.</translation>
    </message>
</context>
</TS>
