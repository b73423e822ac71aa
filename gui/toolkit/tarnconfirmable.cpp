/*
 * Gives each virtual a default body, so a page overrides only what applies to it.
 */
#include "gui/toolkit/tarnconfirmable.h"

TarnConfirmable::~TarnConfirmable() = default;

bool TarnConfirmable::hasChanged() const
{
    return false;
}

void TarnConfirmable::saveChanges() {}

bool TarnConfirmable::needConfirmation() const
{
    return false;
}
