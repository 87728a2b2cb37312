#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/ZIMGeoFactory.h"

class ZIMGeometry;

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

  /// Tells of a change of that object, made now.
  static void Note(const ZIMGeometry* iObject, Kind iKind);
  /// Now, in the object's factory.
  static ZIMShapeMoment Now(const ZIMGeometry* iObject);
  /// Whether an object that existed at that moment has been reshaped since; iObject gives the factory.
  static bool IsReshapedSince(const ZIMGeometry* iObject, const ZIMShapeMoment& iMoment);
  /// Whether that object has been relinked (or reshaped) since; null has not.
  static bool IsRelinkedSince(const ZIMGeometry* iObject, const ZIMShapeMoment& iMoment);
  /// Whether any object that existed at that moment has been changed since: when none has, no object need be asked.
  static bool IsAnyChangedSince(const ZIMGeometry* iObject, const ZIMShapeMoment& iMoment);

  /// Collecting forgets every change: a moment before it sees every object as changed, so that the list of changes
  /// does not grow with the objects made and removed over the factory's life.
  void OnCollect(const ZIMGeoFactory& iFactory) override;

 private:
  /// The changes since any moment, as far as their lowest tag goes: the tags grow along the list, so the first entry
  /// after a moment has the lowest tag of all those after it.
  struct Edit {
    std::uint64_t time;
    int tag;
  };
  static void Push(std::vector<Edit>& ioEdits, const Edit& iEdit);
  static bool IsTouched(const std::vector<Edit>& iEdits, const ZIMShapeMoment& iMoment);
  static constexpr std::size_t kListCapacity = 1024;
  static constexpr std::size_t kRelinkedCapacity = 1 << 16;

  std::uint64_t _Clock = 0;
  std::vector<Edit> _Reshaped;
  std::vector<Edit> _All;
  /// The last change of each object changed since the floor, by tag; what came before the floor is forgotten, and a
  /// moment before it sees every object as changed.
  std::unordered_map<int, std::uint64_t> _Changed;
  std::uint64_t _Floor = 0;
  /// The time of the last collection: the lists hold nothing from before it.
  std::uint64_t _Collected = 0;
};
