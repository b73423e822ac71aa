/*
 * TarnWriterSettings: what the operator set on a result writer, kept for the next writer of
 * the same class when the engine replaces its writer (a new store address).
 *
 * A writer made for another store would otherwise start from its class defaults: a
 * database writer that sends its images to the image server's default port instead of the
 * one the operator gave, a text-file writer that keeps 10 products instead of the number
 * set. keep() takes every writable property a writer declares, except its store address
 * ("databaseUri", "path") and the class descriptions it stores (the classifiers, which
 * read back empty and which the engine hands over itself); give() writes what was kept
 * for the new writer's class to it. A store of another class starts from its defaults and
 * leaves what was kept for the first class alone, so a switch to report files and back
 * to a database brings the database settings back.
 *
 * Life cycle: part of the engine; keep() before a writer is deleted, give() right after a
 * new one is made, both while the engine is stopped. Thread safety: the engine's thread.
 */
#ifndef TARNWRITERSETTINGS_H
#define TARNWRITERSETTINGS_H

#include <QByteArray>
#include <QHash>
#include <QVariantMap>

class QObject;

class TarnWriterSettings
{
public:
    void keep(const QObject* writer);
    void give(QObject* writer) const;

private:
    QHash<QByteArray, QVariantMap> _byClass;
};

#endif // TARNWRITERSETTINGS_H
