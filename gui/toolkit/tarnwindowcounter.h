/*
 * TarnWindowCounter: a product's defects per class in the last stretch of its length (the
 * product information panel's "last 100 m"), kept up to date as defects arrive instead of
 * walking the model's defects at every refresh.
 *
 * Counting: count() gives exactly what TarnGui::countDefects gives from the product's newest
 * defect: the walk goes back from the newest, ends at the first defect below start and
 * counts per first class id those with start <= mmY <= end.
 *
 * Concept: a copy of the positions and classes of the product's newest defects, from the
 * one that ended the last walk on. Between walks the counter keeps the classes of the
 * defects after that one and the positions where a later start can end the walk (the
 * defects lower than every newer one). A start that does not go back and an end beyond
 * every copied position are then answered by dropping the defects that fell out of the
 * window; anything else (a start that goes back, an end inside the copy, a fresh copy)
 * walks the copy again and reads older defects from the model as far as the walk needs.
 * Defects never read are never touched: the walk does not go below the window.
 *
 * In step: the copy belongs to one product. count() reads the defects the model added after
 * the copy's newest one, which must still stand where the copy has it; when the model holds
 * fewer defects, or others before it, the copy starts afresh. The owner calls reset() when
 * the model says it removed or inserted defects of the product, or changed its filters.
 *
 * Thread: GUI thread, like the model it reads.
 */
#ifndef TARNWINDOWCOUNTER_H
#define TARNWINDOWCOUNTER_H

#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/application/tarngui_global.h"

#include <QHash>

#include <deque>
#include <vector>

class TARNGUI_EXPORT TarnWindowCounter
{
public:
    // Forgets the copy; the next count() reads the model afresh.
    void reset();
    // The defects per first class id of the product with start <= mmY <= end, as above.
    QHash<int, int> count(const TarnAbstractObservationModel* model, Tarn::ProductId id, double start, double end);

private:
    struct Entry
    {
        double y;
        int classId;
    };

    void startCopy(const TarnAbstractObservationModel* model, Tarn::ProductId id);
    // Takes in the defects the model added after the copy's newest; false when the copy is
    // out of step.
    bool catchUp(const TarnAbstractObservationModel* model);
    void add(const Entry& entry);
    QHash<int, int> walk(const TarnAbstractObservationModel* model, double start, double end);
    const Entry& at(qint64 position) const { return _entries[size_t(position - _first)]; }

    Tarn::ProductId _productId = Tarn::invalidProductId;
    // The product's defect count and newest index the copy is in step with.
    int _defectCount = -1;
    int _newestIndex = -1;
    // _entries holds the product's defects from position _first on (0 is the oldest).
    std::deque<Entry> _entries;
    qint64 _first = 0;
    bool _walked = false;
    // After a walk: where it ended (-1: at the product's start), its start, the classes of
    // every defect after that one, the highest of their positions, and the positions after
    // the end, lower than every newer defect (ascending both in place and in height).
    qint64 _stop = -1;
    double _start = 0.0;
    QHash<int, int> _counts;
    double _highest = 0.0;
    std::vector<qint64> _lows;
};

#endif // TARNWINDOWCOUNTER_H
