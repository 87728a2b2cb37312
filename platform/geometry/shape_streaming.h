/*
 * Reads doubles, positions, unit vectors and parameter limits from a stream, and writes the last
 * two kinds. A writer and its reader must keep one order of values: u before v, and low before
 * high. The writers check nothing themselves; each condition is tested by Require while reading,
 * before a value is returned.
 */
#pragma once

// The values that curves and surfaces put in a stream. Each Read refuses what lies beyond the infinite length.

#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMQRXStream.h"
#include "geometry/ZIMSurLimits.h"
#include "geometry/shape_numerics.h"

inline double ReadBounded(ZIMQRXStream& ioStream) {
  // A NaN is refused as well, because its comparison in IsBounded is false.
  const double value = ioStream.TakeDouble();
  ZIMQRXStream::Require(IsBounded(value));
  return value;
}

inline ZIMMathPoint ReadPosition(ZIMQRXStream& ioStream) {
  const ZIMMathPoint point = ioStream.TakePoint();
  ZIMQRXStream::Require(IsBounded(point));
  return point;
}

inline void WriteUnitVector(ZIMQRXStream& ioStream, const ZIMMathVector& iVector) {
  ioStream.PutPoint({iVector[0], iVector[1], iVector[2]});
}

inline ZIMMathVector ReadUnitVector(ZIMQRXStream& ioStream) {
  const ZIMMathVector vector = ioStream.TakePoint().AsVector();
  // IsUnit compares the squared norm with 1 and nothing is normalised, so the components come back
  // exactly as they were stored.
  ZIMQRXStream::Require(IsUnit(vector));
  return vector;
}

inline void WriteSurParam(ZIMQRXStream& ioStream, const ZIMSurParam& iParam) {
  ioStream.PutDouble(iParam[0]);
  ioStream.PutDouble(iParam[1]);
}

inline ZIMSurParam ReadSurParam(ZIMQRXStream& ioStream) {
  const double u = ReadBounded(ioStream);
  return {u, ReadBounded(ioStream)};
}

inline void WriteSurLimits(ZIMQRXStream& ioStream, const ZIMSurLimits& iLimits) {
  WriteSurParam(ioStream, iLimits.GetLow());
  WriteSurParam(ioStream, iLimits.GetHigh());
}

inline ZIMSurLimits ReadSurLimits(ZIMQRXStream& ioStream) {
  const ZIMSurParam low = ReadSurParam(ioStream);
  const ZIMSurParam high = ReadSurParam(ioStream);
  // Equal ends pass, so limits of zero width can be read; only a reversed direction is refused.
  ZIMQRXStream::Require(low[0] <= high[0] && low[1] <= high[1]);
  return {low, high};
}

inline void WriteCrvLimits(ZIMQRXStream& ioStream, const ZIMCrvLimits& iLimits) {
  ioStream.PutDouble(iLimits.GetLowValue());
  ioStream.PutDouble(iLimits.GetHighValue());
}

inline ZIMCrvLimits ReadCrvLimits(ZIMQRXStream& ioStream) {
  const double low = ReadBounded(ioStream);
  const double high = ReadBounded(ioStream);
  ZIMQRXStream::Require(low <= high);
  return ZIMCrvLimits(low, high);
}
