#pragma once

#ifdef QUORRIN_HAVE_XCB
#include <xcb/xcb.h>

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace quorrin::x11 {

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

// An xcb reply, freed with the owner.
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The application's X connection; none where it runs on another platform
// (offscreen, or before the application exists).
xcb_connection_t* connection();

// The atoms of the names on `c`, the application's connection, in their
// order (none for a name the server could not intern). They are interned once
// per connection; the names not known yet are all sent before the first
// answer is awaited, one round trip for all of them.
QList<xcb_atom_t> atoms(xcb_connection_t* c, const QList<QByteArray>& names);

// The screen the display name chooses (":0.1" is screen 1).
int defaultScreen();

// The event a native event filter was handed, as `Event`, when it is an X
// event of `type` (the bit marking events sent by another client ignored);
// null for any other event.
template <typename Event>
const Event* eventOfType(const QByteArray& eventType, const void* message, std::uint8_t type)
{
    if (eventType != "xcb_generic_event_t")
        return nullptr;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != type)
        return nullptr;
    return reinterpret_cast<const Event*>(event);
}

} // namespace quorrin::x11
#endif
