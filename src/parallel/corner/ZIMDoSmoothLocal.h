#pragma once

// Trimming of curves at the corner arcs that join them: each curve is cut where the arc touches it, the piece that
// continues the arc is kept, and the arc and the kept pieces are assembled into one wire. The arc is a body whose first
// domain is a wire; a curve is a body whose first domain is a wire; a trim point is a body of one vertex where the arc
// touches a curve. Of a trim mode only the sign is read. Results are new bodies of the factory, the caller's; the
// inputs are not changed. Reports go to the data's journal, when it has one.

#include "topops/ZIMTopSplitWire.h"

class ZIMBody;
class ZIMGeoFactory;
class ZIMTopData;

/// What ZIMSmoothValidationImpl finds.
enum ZIMSmoothValidity : int {
  kSmoothValid = 0,
  kSmoothNotOneWire = 1,
  kSmoothNoCurveExtremity = 2,
  kSmoothNotTangent = 3,
};

/// Trims curve 1 at point 1 and, when given, curve 2 at point 2, and joins them with the arc. When the two curves are
/// one body, the curve is trimmed at both points (ZIMSmoothOneCurve); otherwise ZIMSmoothTgtsImpl. A missing factory,
/// arc, curve 1 or point 1, or a curve 2 without its point, is reported to ZIMQRXnull and nothing is done.
void DoSmoothLocal(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iArc, ZIMBody* iCurve1, ZIMBody* iPoint1,
                   ZIMBody* iCurve2, ZIMBody* iPoint2, ZIMBody*& ioResult, int iMode1, int iMode2);

/// Two different curves, either of which may be missing (with its point). The result is the joined body, or null when
/// the assembly does not give one wire. Throws "TopOpInNull" when the joined wire has a kink against curve 1, and
/// "TopOpInConnectClosedTrim_ERR_6311" for a closed curve.
void ZIMSmoothTgtsImpl(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iArc, ZIMBody* iCurve1,
                       ZIMBody* iPoint1, ZIMBody* iCurve2, ZIMBody* iPoint2, ZIMBody*& ioResult, int iMode1,
                       int iMode2);

/// One curve that the arc leaves and joins again: the part of the curve that continues the arc at both points is kept
/// (the middle or the two outer parts). The modes are not read; the result is null until it is made. Throws
/// "TopOpInConnectTrimForClosedConnect_ERR_6317" for a closed arc, and "TopOpInConnectImpossibleTrim_ERR_6310" when the
/// arc runs against the curve at one point and with it at the other.
void ZIMSmoothOneCurve(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iArc, ZIMBody* iCurve,
                       ZIMBody* iPoint1, ZIMBody* iPoint2, ZIMBody*& oResult, int iMode1, int iMode2);

/// Cuts the curve at the point, keeping the side that the split mode names, and assembles the kept piece with
/// ioBody into oResult. When the cut keeps nothing, or there is no body, oResult is ioBody and the curve's cells are
/// reported deleted. Throws "TopOpInConnectClosedTrim_ERR_6311" for a closed curve.
void TrimAndAssemble(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iPoint, ZIMBody* iCurve,
                     ZIMBody*& ioBody, ZIMHybSelectionMode iMode, ZIMBody*& oResult);

/// Whether the joined body is one wire that leaves curve 1 without a kink where they share an extremity. Curve 2 is not
/// read. A missing factory or joined body gives kSmoothNotTangent.
int ZIMSmoothValidationImpl(ZIMGeoFactory* iFactory, ZIMBody* iJoined, ZIMBody* iCurve1, ZIMBody* iCurve2);
