#pragma once

#include <optional>
#include <span>
#include <vector>

#include "geoops/intersection/surfaces/ZIMSurSurArc.h"
#include "geoops/intersection/surfaces/closed_forms.h"

/// Which arcs of a closed form are made.
enum class ZIMClippedArcs {
  kAll,
  /// Those on which a given point is marked, with some on which none turns out to be: the arcs of kAll that it leaves
  /// out are never marked.
  kMarked,
};

/// The arcs of a closed form that lie in both boxes, cut at seams, poles and branchings, in their order. Each given
/// point, by its number, is marked on the arcs that pass through it.
std::vector<ZIMSurSurArc> ClipClosedForm(const ZIMSurfacePair& iPair, const ZIMClosedForm& iForm,
                                         std::span<const std::optional<ZIMPairPoint>> iGiven,
                                         ZIMClippedArcs iWhich = ZIMClippedArcs::kAll);
