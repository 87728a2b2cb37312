/*
 * Builds, streams and compares the frames that place analytic geometry.
 */
#include "geometry/ZIMFrame.h"

#include "geometry/shape_streaming.h"

ZIMFrame ZIMFrame::From(const ZIMMathPlane& iPlane) {
  return {iPlane.GetOrigin(), iPlane.GetFirstDirection(), iPlane.GetSecondDirection(), iPlane.GetNormal()};
}

ZIMFrame ZIMFrame::From(const ZIMMathAxis& iAxes, short iSense) {
  ZIMFrame frame = From(iAxes.GetPlane());
  // Only y changes, so a right-handed frame becomes left-handed: with x, y, z along the axes, y
  // becomes (0,-1,0) and GetSense answers -1.
  if (iSense < 0) frame.y = -frame.y;
  return frame;
}

ZIMFrame ZIMFrame::Read(ZIMQRXStream& ioStream) {
  // Braced initialisation evaluates from left to right, so the reads follow the order of Write:
  // origin, x, y, z.
  const ZIMFrame frame{ReadPosition(ioStream), ReadUnitVector(ioStream), ReadUnitVector(ioStream),
                       ReadUnitVector(ioStream)};
  ZIMQRXStream::Require(frame.IsValid());
  return frame;
}

void ZIMFrame::Write(ZIMQRXStream& ioStream) const {
  ioStream.PutPoint(origin);
  for (const ZIMMathVector& direction : {x, y, z}) WriteUnitVector(ioStream, direction);
}

// Handedness is not tested, as both senses are valid.
bool ZIMFrame::IsValid() const {
  return IsBounded(origin) && IsUnit(x) && IsUnit(y) && IsUnit(z) && IsSameNumber(Dot(x, y), 0) &&
         IsSameNumber(Dot(y, z), 0) && IsSameNumber(Dot(z, x), 0);
}

bool ZIMFrame::IsSameAs(const ZIMFrame& iOther) const {
  return std::max({origin.DistanceTo(iOther.origin), (x - iOther.x).Norm(), (y - iOther.y).Norm(),
                   (z - iOther.z).Norm()}) <= kShapeRounding;
}
