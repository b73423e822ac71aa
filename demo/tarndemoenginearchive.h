/*
 * The archive form of the material demonstration engines, the same for the three
 * classes: four version words 0 (three of our own and the engine base's), the operation
 * compound (children, exposed sockets, connections), then the property list (every
 * stored and every dynamic property, read through JivConfigurable so the forwarding
 * properties give the children's current values). Loading reads the same into an
 * engine made by the archive constructor: children first, then properties, then the
 * result probes (createProbes()). A loaded engine has the archived values, not the
 * presets. Unsupported value types are logged under "TarnQualonDemo".
 */
#ifndef TARNDEMOENGINEARCHIVE_H
#define TARNDEMOENGINEARCHIVE_H

class JivGenericInputArchive;
class JivGenericOutputArchive;
class TarnGypsumDemoEngine;
class TarnNonWovenDemoEngine;
class TarnPlasticDemoEngine;

void jivSerialize(JivGenericOutputArchive& archive, TarnPlasticDemoEngine& engine, unsigned int version);
void jivSerialize(JivGenericInputArchive& archive, TarnPlasticDemoEngine& engine, unsigned int version);
void jivSerialize(JivGenericOutputArchive& archive, TarnGypsumDemoEngine& engine, unsigned int version);
void jivSerialize(JivGenericInputArchive& archive, TarnGypsumDemoEngine& engine, unsigned int version);
void jivSerialize(JivGenericOutputArchive& archive, TarnNonWovenDemoEngine& engine, unsigned int version);
void jivSerialize(JivGenericInputArchive& archive, TarnNonWovenDemoEngine& engine, unsigned int version);

#endif // TARNDEMOENGINEARCHIVE_H
