#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "geometry/ZIMGeoFactory.h"

// What is worked out from modifiable geometry (the border, box and limits of a face that is still being edited) holds
// until one of the objects that it was worked out from is changed in place. Two kinds of change are told apart.
//
// A relinking changes which curves make an edge curve, the maps and the gap of an edge curve, where a point lies on its
// curves, the points of a macro point, or the current limits of a curve. A result asks for each object that it read
// directly whether it has been relinked since the result was worked out.
//
// A reshaping moves the points of a curve, a p-curve or a surface at given parameters (deforming, redefining, growing
// a spline past its end). It is rare, and what is read through other objects (a p-curve through its surface) is
// reached by it, so it is told as a whole: an object that existed when the result was worked out has been reshaped.
// An object made later was no part of the result, unless a relinking or an edit of the topology has made it one.
//
// A surface may read its points from a curve that it sweeps, a tabulated cylinder from its profile: each change of the
// curve is then a change of the surface too, which is told of it as if it were its own.
//
// A factory serves one thread at a time, and so does what it keeps here.

/// When a result was worked out.
struct ZIMShapeMoment {
  std::uint64_t time = 0;
  int lastTag = 0;  ///< The factory's last tag then: the objects that the result may depend on are at most that.
};

/// The in-place changes of a factory's geometry, as far as results worked out before them need to know.
class ZIMShapeEdits : public ZIMFactoryState {
 public:
  enum class Kind { kReshaped, kRelinked };

  /// A new factory's lists, and those that a collection empties, take at once the room that an operator's edits fill.
  ZIMShapeEdits();

  /// Tells of a change of that object, made now.
  static void Note(const ZIMGeometry* iObject, Kind iKind);
  /// Now, in the object's factory.
  static ZIMShapeMoment Now(const ZIMGeometry* iObject);
  /// Whether an object that existed at that moment has been reshaped since; iObject gives the factory.
  static bool IsReshapedSince(const ZIMGeometry* iObject, const ZIMShapeMoment& iMoment) {
    ZIMGeoFactory* factory = iObject->GetFactory();
    if (!factory) return true;
    const ZIMShapeEdits& edits = factory->GetState<ZIMShapeEdits>();
    // Most moments are later than the last reshaping, which is rare, and than the last collection.
    if (iMoment.time >= edits._LastReshaping && iMoment.time >= edits._Collected) return false;
    return edits.IsReshapedAfter(*factory, iMoment);
  }
  /// Whether that object has been relinked (or reshaped) since; null has not. Each object carries the time of its own
  /// last change, so the answer holds across collections too.
  static bool IsRelinkedSince(const ZIMGeometry* iObject, const ZIMShapeMoment& iMoment) {
    return iObject && iObject->_LastShapeEdit > iMoment.time;
  }
  /// Whether a frozen point, surface or edge curve has been relinked since: a frozen macro point that gained a point,
  /// or a frozen point on an edge curve that gained a pair, spreads the place of a frozen vertex, a frozen spline
  /// surface or tabulated cylinder that gained spans moves its points past its former end, and a frozen edge curve
  /// whose component grew measures its gap anew, under no new stamp; and any curve or surface that grew (see NoteGrown)
  /// may move a frozen point at its former end. What frozen cells keep for good and reads these holds while none has;
  /// iObject gives the factory.
  static bool IsFrozenPlaceRelinkedSince(const ZIMGeometry* iObject, const ZIMShapeMoment& iMoment) {
    ZIMGeoFactory* factory = iObject->GetFactory();
    return !factory || iMoment.time < factory->GetState<ZIMShapeEdits>()._LastFrozenPlaceRelinking;
  }
  /// Tells that a spline surface or a tabulated cylinder has gained spans, which move its points past its former end: a
  /// relinking of it, which the results read through a p-curve on it, such as the gap of an edge curve over the
  /// p-curve, do not hear of.
  static void NoteSpansGained(const ZIMGeometry* iSurface);
  /// Tells that a curve or a surface has grown past its former end, by spans gained or maximal limits pushed out: a
  /// relinking of it, which also moves by a rounding the points of other objects read at that end, as a spline there
  /// is now evaluated from the span that begins there. Those objects, such as the points of a vertex, hear nothing of
  /// it, and what read them asks IsAnyGrownSince before it asks the curves that they lie on.
  static void NoteGrown(const ZIMGeometry* iObject);
  /// Whether any curve or surface has grown since that moment (see NoteGrown); iObject gives the factory. Most runs
  /// grow none, which is told without the factory's log.
  static bool IsAnyGrownSince(const ZIMGeometry* iObject, const ZIMShapeMoment& iMoment) {
    if (_Growths.load(std::memory_order_relaxed) == 0) return false;
    ZIMGeoFactory* factory = iObject->GetFactory();
    return !factory || iMoment.time < factory->GetState<ZIMShapeEdits>()._LastGrowth;
  }
  /// How many times surfaces have gained spans or been reshaped, in all factories: while it stays, no surface has moved
  /// its points under a p-curve in place. It is asked of results that are read very often, for which the factory's log
  /// is too far away.
  static std::uint64_t GetSpansGained() { return _SpansGained.load(std::memory_order_relaxed); }
  /// Whether any object that existed at that moment has been changed since: when none has, no object need be asked.
  static bool IsAnyChangedSince(const ZIMGeometry* iObject, const ZIMShapeMoment& iMoment);
  /// Once every object that a result read has been found unchanged since its moment, the result holds as if worked out
  /// now from the same objects: the moment moves to now and keeps its last tag, so that the next check need only ask
  /// about what changes after this one, and none at all when nothing has changed since.
  static void Renew(const ZIMGeometry* iObject, ZIMShapeMoment& ioMoment) {
    if (ZIMGeoFactory* factory = iObject->GetFactory()) ioMoment.time = factory->GetState<ZIMShapeEdits>()._Clock;
  }

  /// While a surface is live, every change of the curve that it sweeps is told of the surface too: a relinking as spans
  /// gained (the curve may have grown past its end), a reshaping as a reshaping.
  static void AddSweep(const ZIMGeometry* iCurve, const ZIMGeometry* iSurface);
  static void RemoveSweep(const ZIMGeometry* iCurve, const ZIMGeometry* iSurface);

  /// Collecting forgets the lists of changes: a moment before it sees every object as reshaped, so that the lists do
  /// not grow with the objects made and removed over the factory's life.
  void OnCollect(const ZIMGeoFactory& iFactory) override;

 private:
  /// The changes since any moment, as far as their lowest tag goes: the tags grow along the list, so the first entry
  /// after a moment has the lowest tag of all those after it.
  struct Edit {
    std::uint64_t time;
    int tag;
  };
  /// IsReshapedSince for a moment before the last reshaping or the last collection.
  bool IsReshapedAfter(ZIMGeoFactory& ioFactory, const ZIMShapeMoment& iMoment) const;
  static void Push(std::vector<Edit>& ioEdits, const Edit& iEdit);
  void MakeFirstRoom();
  static bool IsTouched(const std::vector<Edit>& iEdits, const ZIMShapeMoment& iMoment);
  /// Tells the surfaces that sweep that curve of its change.
  static void TellSweeps(ZIMGeoFactory& ioFactory, const ZIMGeometry* iCurve, Kind iKind);
  static constexpr std::size_t kListCapacity = 1024;

  /// The last answer about the list of all changes, which holds until the clock moves or a collection.
  struct Answer {
    std::uint64_t clock = 0;
    std::uint64_t time = 0;
    int lastTag = 0;
    bool isTouched = false;
  };

  std::uint64_t _Clock = 0;
  std::vector<Edit> _Reshaped;
  /// The time of the last entry of _Reshaped; 0 when it is empty.
  std::uint64_t _LastReshaping = 0;
  std::vector<Edit> _All;
  /// The time of the last relinking of a frozen point, surface or edge curve, or of the last growth of any curve or
  /// surface, which may move a frozen point at its former end; 0 if none.
  std::uint64_t _LastFrozenPlaceRelinking = 0;
  /// The time of the last growth of a curve or a surface; 0 if none.
  std::uint64_t _LastGrowth = 0;
  Answer _LastAnswer;
  /// The time of the last collection: the lists hold nothing from before it.
  std::uint64_t _Collected = 0;

  static inline std::atomic<std::uint64_t> _SpansGained{0};
  /// How many times curves and surfaces have grown, in all factories.
  static inline std::atomic<std::uint64_t> _Growths{0};
  /// How many live surfaces sweep a curve, in all factories: while there is none, no change is told to another object.
  static inline std::atomic<std::int64_t> _NbSweeps{0};
};
