#pragma once

#include <optional>
#include <span>
#include <vector>

#include "geoops/intersection/surfaces/ZIMSurSurArc.h"
#include "geoops/intersection/surfaces/closed_forms.h"

/// The arcs of a closed form that lie in both boxes, cut at seams, poles and branchings. Each given point, by its
/// number, is marked on the arcs that pass through it.
std::vector<ZIMSurSurArc> ClipClosedForm(const ZIMSurfacePair& iPair, const ZIMClosedForm& iForm,
                                         std::span<const std::optional<ZIMPairPoint>> iGiven);
