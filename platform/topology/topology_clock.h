#pragma once

#include <cstdint>

/// A count that moves with every edit of the topology anywhere: each new shape stamp of a cell, and each cutting record
/// made, changed, woken, put to sleep or dropped. What is read from modifiable cells and their records alone may be
/// kept while it stands still. An edit of a domain that bounds no cell (a skin's shell, a wire) and a change of the
/// domains of a body give no cell a new stamp, and do not move it: see ZIMDomainClock.
std::uint64_t ZIMTopologyClock();

/// A count that moves with every edit of a domain that bounds no cell, every change of the domains of a body, and the
/// removal and revival of a body that holds domains, which takes it out of their lists of bodies and puts it back. What
/// reads the cells that a domain holds or a body reaches from above, such as the faces of an edge in a skin's shell,
/// holds while it and the topology clock stand still.
std::uint64_t ZIMDomainClock();
/// Moves the count; those edits call it.
void ZIMNoteDomainChange();

/// A count that moves with every change that frozen objects allow under no new shape stamp: a kind of sharpness stored
/// on a frozen edge, a domain taken out of a frozen body, and the revival of a frozen body, whose cells, if they were
/// removed with it, list their users again in the order of the revival. What is kept of frozen cells and bodies alone,
/// and reads the stored kinds, the domains of a body or the order of the users of its cells, holds while it stands
/// still.
std::uint64_t ZIMFrozenEditClock();
/// Moves the count; storing a kind on a frozen edge, taking a domain out of a frozen body and reviving a frozen body
/// call it.
void ZIMNoteFrozenEdit();

/// A count that moves with every kind of sharpness stored on any edge, frozen or modifiable, which takes no new shape
/// stamp either: what reads the stored kinds of modifiable edges holds while it and the topology clock stand still.
std::uint64_t ZIMStoredKindClock();
/// Moves the count; storing a kind on any edge calls it.
void ZIMNoteStoredKind();
