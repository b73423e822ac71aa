#include "platform/widgets/jivimageviewportadapter.h"

// Defined here so that the interface's type information lives in this library once.
JivImageViewportAdapter::~JivImageViewportAdapter() = default;
