/*
 * Manages the reference that each test handle holds on its record: copying and assigning add one,
 * destruction drops one, and detach() swaps a shared record for a clone.
 */
#include "core/classification/tarnclassificationtest.h"

#include "core/classification/tarnarchivereadregistry.h"

TarnClassificationTest::Data::~Data() = default;

TarnClassificationTest::TarnClassificationTest(Data* data) noexcept
    : d(data)
{
}

TarnClassificationTest::TarnClassificationTest(const TarnClassificationTest& other) noexcept
    : d(other.d)
{
    d->ref();
}

TarnClassificationTest::~TarnClassificationTest()
{
    if (_readFromArchive)
        TarnArchiveReadRegistry::remove(this);
    d->release();
}

void TarnClassificationTest::assign(const TarnClassificationTest& other) noexcept
{
    // Take the new reference before dropping the old one: self-assignment stays harmless.
    other.d->ref();
    d->release();
    d = other.d;
}

void TarnClassificationTest::detach()
{
    if (!d->isShared())
        return;
    // Cloning comes first, so if it throws, this test still holds its old record.
    Data* copy = d->clone();
    d->release();
    d = copy;
}
