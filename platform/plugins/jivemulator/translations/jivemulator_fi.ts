<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>JivLineScanEmulator</name>
    <message>
        <source>The camera setting %1 cannot be %2.</source>
        <translation>Kameran asetus %1 ei voi olla %2.</translation>
    </message>
    <message>
        <source>frameBufferCount is %1: the camera needs at least one frame buffer.</source>
        <translation>frameBufferCount on %1: kamera tarvitsee vähintään yhden kuvapuskurin.</translation>
    </message>
    <message>
        <source>triggerRate is %1: a triggered camera needs a trigger rate above 0.</source>
        <translation>triggerRate on %1: liipaistu kamera tarvitsee liipaisutaajuuden, joka on suurempi kuin 0.</translation>
    </message>
    <message>
        <source>The camera setting %1 cannot be %2: it must lie from %3 to %4.</source>
        <translation>Kameran asetus %1 ei voi olla %2: sen on oltava välillä %3–%4.</translation>
    </message>
    <message>
        <source>maxResolution is %1 x %2: the camera has at most %3 pixels on a side.</source>
        <translation>maxResolution on %1 x %2: kamerassa on enintään %3 pikseliä sivulla.</translation>
    </message>
    <message>
        <source>%1 frame buffers of %2 x %3 pixels take %4 MiB: the camera keeps at most %5 MiB of frames.</source>
        <translation>%1 kuvapuskuria, kukin %2 x %3 pikseliä, vie %4 MiB: kamera säilyttää kuvia enintään %5 MiB.</translation>
    </message>
</context>
</TS>
