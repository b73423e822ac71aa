<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>TarnQualonEngine</name>
    <message>
        <source>The engine property %1 cannot be forwarded: %2</source>
        <translation>Moottorin ominaisuutta %1 ei voi välittää: %2</translation>
    </message>
    <message>
        <source>%1.%2 did not take the value %3 of %4.</source>
        <translation>%1.%2 ei ottanut vastaan ominaisuuden %4 arvoa %3.</translation>
    </message>
    <message>
        <source>the engine does not declare it.</source>
        <translation>moottori ei esittele sitä.</translation>
    </message>
    <message>
        <source>the engine has no operation %1.</source>
        <translation>moottorilla ei ole operaatiota %1.</translation>
    </message>
    <message>
        <source>%1 has no property %2.</source>
        <translation>Kohteella %1 ei ole ominaisuutta %2.</translation>
    </message>
    <message>
        <source>it must be a finite number.</source>
        <translation>sen on oltava äärellinen luku.</translation>
    </message>
    <message>
        <source>it must be a finite number above 0.</source>
        <translation>sen on oltava äärellinen luku, suurempi kuin 0.</translation>
    </message>
    <message>
        <source>it must be a finite number, 0 or above.</source>
        <translation>sen on oltava äärellinen luku, vähintään 0.</translation>
    </message>
    <message>
        <source>its width and height must be finite numbers above 0.</source>
        <translation>sen leveyden ja korkeuden on oltava äärellisiä lukuja, suurempia kuin 0.</translation>
    </message>
    <message>
        <source>its numbers must be finite.</source>
        <translation>sen lukujen on oltava äärellisiä.</translation>
    </message>
    <message>
        <source>it is none of the declared values.</source>
        <translation>se ei ole mikään esitellyistä arvoista.</translation>
    </message>
    <message>
        <source>%1 cannot be %2: %3</source>
        <translation>%1 ei voi olla %2: %3</translation>
    </message>
    <message>
        <source>Cannot create the operation %1: the class %2 is not registered.</source>
        <translation>Operaatiota %1 ei voi luoda: luokkaa %2 ei ole rekisteröity.</translation>
    </message>
    <message>
        <source>Cannot connect %1.%2 to %3.%4.</source>
        <translation>Kohdetta %1.%2 ei voi kytkeä kohteeseen %3.%4.</translation>
    </message>
    <message>
        <source>Cannot create an operation of the class %1: it is not registered.</source>
        <translation>Luokan %1 operaatiota ei voi luoda: luokkaa ei ole rekisteröity.</translation>
    </message>
    <message>
        <source>frameBufferCount is %1: the inspection keeps one frame while the next is taken, so the camera needs at least 2 frame buffers.</source>
        <translation>frameBufferCount on %1: tarkastus pitää yhtä kuvaa sillä aikaa, kun seuraava otetaan, joten kamera tarvitsee vähintään 2 kuvapuskuria.</translation>
    </message>
    <message>
        <source>Analysis engine didn&apos;t stop in %1 seconds.</source>
        <translation>Analyysimoottori ei pysähtynyt %1 sekunnissa.</translation>
    </message>
    <message>
        <source>The engine did not start again: %1</source>
        <translation>Moottori ei käynnistynyt uudelleen: %1</translation>
    </message>
    <message>
        <source>The engine did not stop, so the change was not made.</source>
        <translation>Moottori ei pysähtynyt, joten muutosta ei tehty.</translation>
    </message>
    <message>
        <source>Cannot read %1.</source>
        <translation>Kohdetta %1 ei voi lukea.</translation>
    </message>
    <message>
        <source>%1 holds no valid id.</source>
        <translation>Kohteessa %1 ei ole kelvollista tunnistetta.</translation>
    </message>
    <message>
        <source>Cannot write to %1.</source>
        <translation>Kohteeseen %1 ei voi kirjoittaa.</translation>
    </message>
    <message>
        <source>its left and top must be 0 or above, its width and height above 0 or -1 for the full image.</source>
        <translation>sen vasemman reunan ja yläreunan on oltava vähintään 0, leveyden ja korkeuden suurempi kuin 0 tai -1 koko kuvalle.</translation>
    </message>
    <message>
        <source>it must lie in the camera&apos;s full image (%1).</source>
        <translation>sen on oltava kameran koko kuvan sisällä (%1).</translation>
    </message>
    <message>
        <source>it must be 1 or above.</source>
        <translation>sen on oltava vähintään 1.</translation>
    </message>
    <message>
        <source>it must be a column, 0 or above, or -1 for the limit the first frame sets.</source>
        <translation>sen on oltava sarake, vähintään 0, tai -1 rajalle, jonka ensimmäinen kuva asettaa.</translation>
    </message>
    <message>
        <source>a side above 0 must fit in the camera&apos;s full image (%1).</source>
        <translation>nollaa suuremman sivun on mahduttava kameran koko kuvaan (%1).</translation>
    </message>
    <message>
        <source>its width or height must be above 0 (a side of 0 or below keeps the frame&apos;s side).</source>
        <translation>sen leveyden tai korkeuden on oltava suurempi kuin 0 (sivu, joka on 0 tai pienempi, pitää kuvan sivun).</translation>
    </message>
</context>
</TS>
