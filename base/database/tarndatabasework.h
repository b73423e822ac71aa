/*
 * TarnDatabaseWork: one piece of the database writer's work, ready to be sent: a product
 * start, a defect batch, a product close, a code change, or a description update.
 *
 * Concept: the writer's processing side turns what it receives into statements at once
 * (text and bound values, nothing left to look up later) and queues the result; its
 * database thread sends the queued work in order whenever the server can take it. Each
 * part is one transaction. A part that inserts rows carries a check statement: after an
 * outage in which the part's end was not confirmed, the check (a row that only the part
 * writes) tells whether the server committed it, so that it is neither lost nor stored
 * twice.
 *
 * Descriptions (measurement and class names) are not known to need an update or an
 * insert until the table's ids have been read: such work carries the select of the ids
 * and, per entry, both statements; the database thread picks one when it sends.
 *
 * Thread safety: a plain value.
 */
#ifndef TARNDATABASEWORK_H
#define TARNDATABASEWORK_H

#include "platform/database/jivpostgresconnection.h"

#include <QByteArray>
#include <QList>

struct TarnDatabaseWork
{
    enum Kind { ProductStart, DefectBatch, ProductClose, CodeChange, Descriptions };
    using Statement = JivPostgresConnection::Statement;

    struct Part
    {
        JivPostgresConnection::Unit unit;
        // Gives a row when the part is stored; empty text for a part that may run twice.
        Statement check;
        bool done = false;
    };

    struct Description
    {
        int id = 0;
        Statement update;
        Statement insert;
        // The check of the insert: the row with the id.
        Statement exists;
    };

    Kind kind = CodeChange;
    // The product key literal of the product the work belongs to; empty for descriptions.
    QByteArray key;
    QList<Part> parts;
    // Defects stored by a batch.
    int defects = 0;
    // Descriptions: the select of the known ids, and the entries.
    Statement selectIds;
    QList<Description> descriptions;
    // Sent before, in a round trip whose end was not confirmed.
    bool uncertain = false;

    // What the work holds in memory, for the bound of the backlog.
    qint64 bytes() const
    {
        qint64 total = qint64(sizeof(TarnDatabaseWork)) + key.size();
        auto add = [&total](const Statement& statement) {
            total += qint64(sizeof(Statement)) + statement.text.size();
            for (const QByteArray& value : statement.values)
                total += qint64(sizeof(QByteArray)) + value.size();
        };
        for (const Part& part : parts) {
            for (const Statement& statement : part.unit)
                add(statement);
            add(part.check);
        }
        add(selectIds);
        for (const Description& description : descriptions) {
            add(description.update);
            add(description.insert);
            add(description.exists);
        }
        return total;
    }
};

#endif // TARNDATABASEWORK_H
