<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>Jiv</name>
    <message>
        <source>Size mismatch.</source>
        <translation>Koot eivät täsmää.</translation>
    </message>
    <message>
        <source>Cannot load plug-in &quot;%1&quot;: %2</source>
        <translation>Laajennusta &quot;%1&quot; ei voi ladata: %2</translation>
    </message>
    <message>
        <source>%1 lacks the entry point %2.</source>
        <translation>Kohteesta %1 puuttuu aloituskohta %2.</translation>
    </message>
</context>
</TS>
