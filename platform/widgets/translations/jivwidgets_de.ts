<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>JivDefaultImageViewportAdapter</name>
    <message>
        <location filename="../jivdefaultimageviewportadapter.cpp" line="6"/>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <location filename="../jivdefaultimageviewportadapter.cpp" line="11"/>
        <source>%1 x %2 pixels</source>
        <translation>%1 x %2 Pixel</translation>
    </message>
</context>
</TS>
