#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geometry/ZIMGeometry.h"
#include "geometry/ZIMQRXJournalList.h"

enum class ZIMCloneType {
  /// Copies the added objects, and whatever lies between an added object and another that has an image.
  kShallow = 1,
  /// Copies all that the added objects reach, except surfaces.
  kDeep = 100
};

/// Copies objects within their factory. Images are modifiable, carry no attributes, and outlive the manager.
/// A copied vertex has a macro point of its own, a face loops and a volume shells. A surface is copied only when it is
/// added, and the supports of a derived surface are never followed.
class ZIMCloneManager : private ZIMImages {
 public:
  explicit ZIMCloneManager(ZIMGeoFactory* iFactory, ZIMCloneType iType = ZIMCloneType::kShallow)
      : _Factory(iFactory), _Type(iType) {}

  /// The object is to be copied; or, with an image, to be replaced by it in all copies. An imposed vertex receives the
  /// points that the copied edges need. Null is ignored. Raises for another factory, or an image of another nature.
  void Add(ZIMGeometry* iObject, ZIMGeometry* iImage = nullptr);
  /// Add and Run may be repeated; earlier images stand.
  void Run();

  /// The image; the object itself if the copies share it; null if no run met it.
  template <class T>
  T* ReadImage(T* iObject) const {
    return Find(iObject) || _Met.contains(iObject) ? (*this)(iObject) : nullptr;
  }
  /// Reports one item from the object to its image; without an object, one for each copied face.
  void WriteReport(ZIMQRXJournalList* ioJournal, ZIMQRXJournal::Type iType, ZIMGeometry* iObject = nullptr) const;

 private:
  using ObjectSet = std::unordered_set<const ZIMGeometry*>;

  ZIMGeometry* Find(const ZIMGeometry* iObject) const override;
  bool Resolve(ZIMGeometry* iObject, const ObjectSet& iAdded, ObjectSet& ioVisited);
  void Copy(ZIMGeometry* iObject);
  void GivePointsToImposedVertices(const ZIMGeometry* iEdge) const;

  ZIMGeoFactory* _Factory;
  ZIMCloneType _Type;
  std::vector<ZIMGeometry*> _ToCopy;
  std::vector<ZIMGeometry*> _Copied;
  std::unordered_map<const ZIMGeometry*, ZIMGeometry*> _Images;
  ObjectSet _Imposed;
  ObjectSet _Met;
};

/// Replaces surfaces in a copy of a body: add the body, and each old surface with the new one as its image. Every
/// p-curve of an old surface is copied with the same (u, v) onto the new one, and so is all that depends on it.
class ZIMSimplifyManager : public ZIMCloneManager {
 public:
  explicit ZIMSimplifyManager(ZIMGeoFactory* iFactory) : ZIMCloneManager(iFactory) {}

  /// Accepted for the callers that set them; they change nothing.
  void SetResultStatus(int) {}
  void SetNoCheckInAdd(bool = true) {}
};
