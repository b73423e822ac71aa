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
    <message>
        <source>maxResolution is %1 x %2: the camera has at most %3 pixels on a side.</source>
        <translation>maxResolution ist %1 x %2: Die Kamera hat höchstens %3 Pixel je Seite.</translation>
    </message>
    <message>
        <source>%1 frame buffers of %2 x %3 pixels take %4 MiB: the camera keeps at most %5 MiB of frames.</source>
        <translation>%1 Bildpuffer zu %2 x %3 Pixeln belegen %4 MiB: Die Kamera hält höchstens %5 MiB an Bildern.</translation>
    </message>
</context>
</TS>
