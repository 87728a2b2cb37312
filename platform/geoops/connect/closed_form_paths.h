#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "geoops/connect/ZIMConnectPath.h"

class ZIMConnectDomain;

/// The translation or rotation that leaves both inputs unchanged, if they are analytic and there is one.
std::optional<ZIMConnectMotion> FindCommonMotion(const std::vector<ZIMConnectInput>& iInputs);

/// Every branch in the domain, each being one section carried by that motion: its tracks are lines and circles.
/// Nothing when the law has no closed form, or a track would not be a line or a circle in its parameters.
std::optional<std::vector<std::shared_ptr<const ZIMConnectPath>>> FindClosedFormPaths(
    const std::shared_ptr<const ZIMSectionSystem>& iSystem, const ZIMConnectMotion& iMotion,
    const ZIMConnectDomain& iDomain);
