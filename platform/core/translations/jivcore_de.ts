<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Jiv</name>
    <message>
        <source>Size mismatch.</source>
        <translation>Die Größen passen nicht zusammen.</translation>
    </message>
    <message>
        <source>Cannot load plug-in &quot;%1&quot;: %2</source>
        <translation>Das Plug-in &quot;%1&quot; kann nicht geladen werden: %2</translation>
    </message>
    <message>
        <source>%1 lacks the entry point %2.</source>
        <translation>%1 fehlt der Einsprungpunkt %2.</translation>
    </message>
</context>
</TS>
