/*
 * Implements a copy-on-write handle whose copies share a reference-counted record until one of
 * them is modified. Copying and assigning only adjust counts, while setClassIndex(), setTest() and
 * takeTest() go through detach() so that other copies keep their values. save() and load() leave
 * the numbering to the archive helpers and add only the record's fields.
 */
#include "core/classification/tarnclassificationrule.h"

#include "core/classification/tarnandtest.h"
#include "core/classification/tarnarchivereadregistry.h"
#include "core/classification/tarnclassificationarchive.h"
#include "core/classification/tarnexactmatchtest.h"
#include "core/classification/tarnortest.h"
#include "core/classification/tarnrangetest.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"

#include <cmath>
#include <utility>

namespace {

// NaN never equals itself, so two tests that both hold NaN would otherwise compare as different.
bool sameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Equal structure and values; the children of logical tests in the same order.
bool sameTest(const TarnClassificationTest* a, const TarnClassificationTest* b)
{
    if (a == b)
        return true;
    if (!a || !b || a->type() != b->type())
        return false;
    if (auto ra = dynamic_cast<const TarnRangeTest*>(a)) {
        auto rb = static_cast<const TarnRangeTest*>(b);
        return ra->field() == rb->field() && sameNumber(ra->lowLimit(), rb->lowLimit())
               && sameNumber(ra->highLimit(), rb->highLimit());
    }
    if (auto ea = dynamic_cast<const TarnExactMatchTest*>(a)) {
        auto eb = static_cast<const TarnExactMatchTest*>(b);
        return ea->field() == eb->field() && sameNumber(ea->value(), eb->value());
    }
    // A test that is neither range, exact match nor logical equals only itself, through the
    // pointer check above.
    auto la = dynamic_cast<const TarnLogicalTest*>(a);
    auto lb = dynamic_cast<const TarnLogicalTest*>(b);
    if (!la || !lb || la->testCount() != lb->testCount())
        return false;
    for (int i = 0; i < la->testCount(); ++i)
        if (!sameTest(la->tests().at(i), lb->tests().at(i)))
            return false;
    return true;
}

} // namespace

TarnClassificationRule::Data::Data(const Data& other)
    : JivSharedD(other),
      test(other.test ? other.test->clone() : nullptr),
      classIndex(other.classIndex)
{
}

TarnClassificationRule::Data::~Data()
{
    // The note goes while the address is still this record's; once freed, a new object could take
    // it.
    if (readFromArchive)
        TarnArchiveReadRegistry::remove(this);
    delete test;
}

TarnClassificationRule::TarnClassificationRule()
    : d(new Data)
{
}

TarnClassificationRule::TarnClassificationRule(TarnClassificationTest* test, int classIndex)
{
    try {
        d = new Data(test, classIndex);
    } catch (...) {
        // Data's constructor is noexcept, so only the allocation can fail. No destructor runs for
        // this half-built rule, so the test is freed here.
        delete test;
        throw;
    }
}

TarnClassificationRule::TarnClassificationRule(const TarnClassificationRule& other) noexcept
    : d(other.d)
{
    d->ref();
}

TarnClassificationRule& TarnClassificationRule::operator=(const TarnClassificationRule& other) noexcept
{
    // Referencing first keeps the record alive on self-assignment, where releasing the last
    // reference would destroy it.
    other.d->ref();
    d->release();
    d = other.d;
    return *this;
}

TarnClassificationRule::~TarnClassificationRule()
{
    d->release();
}

void TarnClassificationRule::detach()
{
    if (!d->isShared())
        return;
    // Built before the release, so a throwing clone leaves the rule on its old record.
    Data* copy = new Data(*d);
    d->release();
    d = copy;
}

bool TarnClassificationRule::matches(const TarnDataMap& map) const
{
    return d->test && d->test->matches(map);
}

void TarnClassificationRule::setClassIndex(int classIndex)
{
    detach();
    d->classIndex = classIndex;
}

void TarnClassificationRule::setTest(TarnClassificationTest* test)
{
    try {
        detach();
    } catch (...) {
        delete test;
        throw;
    }
    if (test == d->test)
        return;
    delete std::exchange(d->test, test);
}

TarnClassificationTest* TarnClassificationRule::takeTest()
{
    // With a shared record the caller receives the clone, and the other copies keep the original.
    detach();
    return std::exchange(d->test, nullptr);
}

bool TarnClassificationRule::operator==(const TarnClassificationRule& other) const
{
    return d == other.d || (d->classIndex == other.d->classIndex && sameTest(d->test, other.d->test));
}

void TarnClassificationRule::save(JivGenericOutputArchive& archive) const
{
    TarnClassificationArchive::saveRecord(archive, d, *this, [this](JivGenericOutputArchive& a) {
        TarnClassificationArchive::saveTest(a, d->test);
        a.writeInt32(d->classIndex);
    });
}

void TarnClassificationRule::load(JivGenericInputArchive& archive)
{
    // The old record goes first; a fresh one keeps the rule usable whatever happens next.
    Data* fresh = new Data;
    d->release();
    d = fresh;
    // Number -1 leaves the fresh record (no test, index -1); an earlier number points d at that
    // shared record. Neither has fields to read.
    if (!TarnClassificationArchive::loadRecord(archive, d, *this))
        return;
    // The record owns its test from the moment it is read.
    d->test = TarnClassificationArchive::loadTest(archive).release();
    // Written straight to d: the archive may hold a copy of this rule, and detaching would leave
    // the numbered record without these values.
    d->classIndex = archive.readInt32();
}

void TarnClassificationRule::saveList(JivGenericOutputArchive& archive, const QList<TarnClassificationRule>& rules)
{
    // Two rules sharing a record give two elements, the second with just the record's number in
    // place of its fields.
    TarnClassificationArchive::saveObjectList(archive, rules);
}

void TarnClassificationRule::loadList(JivGenericInputArchive& archive, QList<TarnClassificationRule>& rules)
{
    TarnClassificationArchive::loadObjectList(archive, rules, TarnClassificationArchive::ruleName);
}

// Made when the library is loaded, removed when it is unloaded.
static const TarnClassificationArchive::Registration<TarnClassificationRule> registration(TarnClassificationArchive::ruleName);
