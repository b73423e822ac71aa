<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TarnQualonEngine</name>
    <message>
        <source>The engine property %1 cannot be forwarded: %2</source>
        <translation>Die Engine-Eigenschaft %1 kann nicht weitergegeben werden: %2</translation>
    </message>
    <message>
        <source>%1.%2 did not take the value %3 of %4.</source>
        <translation>%1.%2 hat den Wert %3 von %4 nicht übernommen.</translation>
    </message>
    <message>
        <source>the engine does not declare it.</source>
        <translation>die Engine deklariert sie nicht.</translation>
    </message>
    <message>
        <source>the engine has no operation %1.</source>
        <translation>die Engine hat keine Operation %1.</translation>
    </message>
    <message>
        <source>%1 has no property %2.</source>
        <translation>%1 hat keine Eigenschaft %2.</translation>
    </message>
    <message>
        <source>it must be a finite number.</source>
        <translation>er muss eine endliche Zahl sein.</translation>
    </message>
    <message>
        <source>it must be a finite number above 0.</source>
        <translation>er muss eine endliche Zahl über 0 sein.</translation>
    </message>
    <message>
        <source>it must be a finite number, 0 or above.</source>
        <translation>er muss eine endliche Zahl ab 0 sein.</translation>
    </message>
    <message>
        <source>its width and height must be finite numbers above 0.</source>
        <translation>Breite und Höhe müssen endliche Zahlen über 0 sein.</translation>
    </message>
    <message>
        <source>its numbers must be finite.</source>
        <translation>seine Zahlen müssen endlich sein.</translation>
    </message>
    <message>
        <source>it is none of the declared values.</source>
        <translation>er ist keiner der deklarierten Werte.</translation>
    </message>
    <message>
        <source>%1 cannot be %2: %3</source>
        <translation>%1 kann nicht %2 sein: %3</translation>
    </message>
    <message>
        <source>Cannot create the operation %1: the class %2 is not registered.</source>
        <translation>Die Operation %1 kann nicht erzeugt werden: die Klasse %2 ist nicht registriert.</translation>
    </message>
    <message>
        <source>Cannot connect %1.%2 to %3.%4.</source>
        <translation>%1.%2 kann nicht mit %3.%4 verbunden werden.</translation>
    </message>
    <message>
        <source>Cannot create an operation of the class %1: it is not registered.</source>
        <translation>Eine Operation der Klasse %1 kann nicht erzeugt werden: sie ist nicht registriert.</translation>
    </message>
    <message>
        <source>frameBufferCount is %1: the inspection keeps one frame while the next is taken, so the camera needs at least 2 frame buffers.</source>
        <translation>frameBufferCount ist %1: die Prüfung behält ein Bild, während das nächste aufgenommen wird, daher braucht die Kamera mindestens 2 Bildpuffer.</translation>
    </message>
    <message>
        <source>Analysis engine didn&apos;t stop in %1 seconds.</source>
        <translation>Die Analyse-Engine hat nicht innerhalb von %1 Sekunden angehalten.</translation>
    </message>
    <message>
        <source>The engine did not start again: %1</source>
        <translation>Die Engine ist nicht wieder angelaufen: %1</translation>
    </message>
    <message>
        <source>The engine did not stop, so the change was not made.</source>
        <translation>Die Engine hat nicht angehalten, daher wurde die Änderung nicht vorgenommen.</translation>
    </message>
    <message>
        <source>Cannot read %1.</source>
        <translation>%1 kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>%1 holds no valid id.</source>
        <translation>%1 enthält keine gültige Kennung.</translation>
    </message>
    <message>
        <source>Cannot write to %1.</source>
        <translation>In %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>its left and top must be 0 or above, its width and height above 0 or -1 for the full image.</source>
        <translation>links und oben müssen ab 0 sein, Breite und Höhe über 0 oder -1 für das ganze Bild.</translation>
    </message>
    <message>
        <source>it must lie in the camera&apos;s full image (%1).</source>
        <translation>er muss im ganzen Bild der Kamera liegen (%1).</translation>
    </message>
    <message>
        <source>it must be 1 or above.</source>
        <translation>er muss 1 oder mehr sein.</translation>
    </message>
    <message>
        <source>it must be a column, 0 or above, or -1 for the limit the first frame sets.</source>
        <translation>er muss eine Spalte ab 0 sein oder -1 für die Grenze, die das erste Bild setzt.</translation>
    </message>
    <message>
        <source>a side above 0 must fit in the camera&apos;s full image (%1).</source>
        <translation>eine Seite über 0 muss in das ganze Bild der Kamera passen (%1).</translation>
    </message>
    <message>
        <source>its width or height must be above 0 (a side of 0 or below keeps the frame&apos;s side).</source>
        <translation>Breite oder Höhe muss über 0 sein (eine Seite von 0 oder weniger behält die Seite des Bildes).</translation>
    </message>
</context>
</TS>
