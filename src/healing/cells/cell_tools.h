#pragma once

// Small queries that the heal edges, vertices, corners and sectors share.

#include <array>
#include <memory>
#include <optional>
#include <source_location>
#include <type_traits>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "geometry/ZIMSurParam.h"
#include "healing/cells/ZIMTopHealGuidePoint.h"
#include "healing/model/healing_types.h"

/// Runs a geometric step. False when it raises a ZIMError, or when it answers false itself.
template <class Step>
bool Succeeds(const Step& iStep) {
  try {
    if constexpr (std::is_void_v<decltype(iStep())>) {
      iStep();
      return true;
    } else {
      return iStep();
    }
  } catch (const ZIMError&) {
    return false;
  }
}

/// The neutral answer of an operation that the object does not support, after a null report.
template <class Answer>
Answer Reported(Answer iNeutral, std::source_location iWhere = std::source_location::current()) {
  ZIMQRXnull(iWhere);
  return iNeutral;
}

inline std::unique_ptr<ZIMTopHealGuidePoint> MakeGuidePoint(ZIMSurface* iSurface1, ZIMSurface* iSurface2,
                                                            const ZIMSurParam& iParam1, const ZIMSurParam& iParam2) {
  return std::make_unique<ZIMTopHealGuidePoint>(iSurface1, iSurface2, iParam1, iParam2);
}

/// The options of the run that the object belongs to; null when it has none.
const ZIMTopHealContext* ContextOf(const ZIMTopOpObject& iObject);
/// The start and the end; null for one that is missing.
std::array<ZIMTopHealVertex*, 2> HealEndsOf(const ZIMTopOpEdge& iEdge);
/// The face of the result that stands for this one, or null.
ZIMFace* ResultFaceOf(ZIMTopOpFace* iFace);
/// Null when the face has no corner at the vertex.
ZIMTopHealLoopCorner* FindLoopCorner(const ZIMTopOpVertex& iVertex, const ZIMTopOpEdge& iEdge,
                                     const ZIMTopOpFace* iFace);

/// Where the input p-curve of the edge on the face has the vertex; nothing without such a p-curve.
std::optional<ZIMSurParam> FindInputParam(const ZIMTopOpVertex& iVertex, const ZIMTopOpEdge& iEdge,
                                          const ZIMTopOpFace& iFace);
/// From 0 to pi; 0 where a surface has no normal.
double AngleBetweenNormals(const ZIMSurface& iSurface1, const ZIMSurParam& iParam1, const ZIMSurface& iSurface2,
                           const ZIMSurParam& iParam2);
