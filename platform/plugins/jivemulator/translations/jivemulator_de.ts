<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>JivLineScanEmulator</name>
    <message>
        <source>The camera setting %1 cannot be %2.</source>
        <translation>Die Kameraeinstellung %1 kann nicht %2 sein.</translation>
    </message>
    <message>
        <source>frameBufferCount is %1: the camera needs at least one frame buffer.</source>
        <translation>frameBufferCount ist %1: die Kamera braucht mindestens einen Bildpuffer.</translation>
    </message>
    <message>
        <source>triggerRate is %1: a triggered camera needs a trigger rate above 0.</source>
        <translation>triggerRate ist %1: eine getriggerte Kamera braucht eine Triggerrate über 0.</translation>
    </message>
    <message>
        <source>The camera setting %1 cannot be %2: it must lie from %3 to %4.</source>
        <translation>Die Kameraeinstellung %1 kann nicht %2 sein: sie muss zwischen %3 und %4 liegen.</translation>
    </message>
</context>
</TS>
