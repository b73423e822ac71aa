<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>JivIoOperation</name>
    <message>
        <source>Cannot open unit %1 of the digital IO driver &quot;%2&quot;.</source>
        <translation>Digitaalisen IO-ajurin &quot;%2&quot; yksikköä %1 ei voi avata.</translation>
    </message>
</context>
<context>
    <name>JivPisoOperation</name>
    <message>
        <source>%1 inputs asked of &quot;%2&quot;; it takes at most %3.</source>
        <translation>Kohteelta &quot;%2&quot; pyydettiin %1 tuloa; se ottaa enintään %3.</translation>
    </message>
</context>
</TS>
