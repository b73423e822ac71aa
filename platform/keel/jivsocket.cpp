/*
 * Defines the socket base's constructor and its virtual destructor.
 */
#include "platform/keel/jivsocket.h"

JivSocket::JivSocket(const QString& name) : _name(name) {}

JivSocket::~JivSocket() = default;
