#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/ZIMBlockPool.h"
#include "base/ZIMQRXVirtual.h"
#include "healing/model/healing_types.h"
#include "topology/ZIMTopData.h"

class ZIMInfoTopObject;

/// Owns the objects and the information records of a model, and finds them from their cells in constant time. It does
/// so by attributes that no other container sees, and that it takes off the cells when it is destroyed.
class ZIMTopOpContainer : public ZIMQRXVirtual {
 public:
  ZIMTopOpContainer(const ZIMTopOpContainer&) = delete;
  ZIMTopOpContainer& operator=(const ZIMTopOpContainer&) = delete;
  ~ZIMTopOpContainer() override;

  ZIMBody* GetBody() const;
  ZIMGeoFactory* GetFactory() const;
  const ZIMTopData* GetTopData() const { return &_TopData; }
  ZIMSoftwareConfiguration* GetSoftwareConfiguration() const;
  double GetResolution() const { return _Resolution; }
  double GetAngularTolerance() const { return _AngularTolerance; }
  double GetTolerance() const { return _Tolerance; }

  virtual int GetDebugLevel() const { return _DebugLevel; }
  /// The file that takes the dumps of level 10 and more; empty when there is none.
  void SetDebugOutput(const std::filesystem::path& iFile) { _DebugOutput = iFile; }
  const std::filesystem::path& GetDebugOutput() const { return _DebugOutput; }

  /// Null when the cell has none.
  ZIMTopOpObject* GetTopOpObject(const ZIMCell* iCell) const;
  bool HasTopOpObject(const ZIMCell* iCell) const { return GetTopOpObject(iCell) != nullptr; }
  /// Throws when the cell has one already, or when the object is not of the cell's type.
  void SetTopOpObject(ZIMCell* ioCell, ZIMTopOpObject* iObject);
  ZIMInfoTopObject* GetInfoObject(const ZIMCell* iCell) const;
  void SetInfoObject(ZIMCell* ioCell, ZIMInfoTopObject* iRecord);

  virtual void RemoveModelAttributes();
  virtual void RemoveInfoAttributes();
  /// Detaches and deletes the objects. The records stay.
  virtual void Clear();
  virtual void DeleteInfoObjects();

 protected:
  /// Gives an object's block back to the pool of the container that made it.
  class ObjectDeleter {
   public:
    ObjectDeleter(ZIMBlockPool* iPool, std::size_t iBytes) : _Pool(iPool), _Bytes(iBytes) {}
    template <class Object>
    void operator()(Object* iObject) const noexcept {
      static_assert(std::has_virtual_destructor_v<Object>);
      void* block = dynamic_cast<void*>(iObject);
      iObject->~Object();
      _Pool->Free(block, _Bytes);
    }

   private:
    ZIMBlockPool* _Pool;
    std::size_t _Bytes;
  };
  template <class Object>
  using Owned = std::vector<std::unique_ptr<Object, ObjectDeleter>>;

  ZIMTopOpContainer(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody);

  ZIMBody* _Body;
  int _DebugLevel = 0;
  // The objects lie side by side in the order of their making, which is the order of the walks over the model. The pool
  // is declared before the objects, so that it goes after them.
  ZIMBlockPool _Pool;
  Owned<ZIMTopOpVertex> _Vertices;
  Owned<ZIMTopOpEdge> _Edges;
  Owned<ZIMTopOpFace> _Faces;
  Owned<ZIMTopOpLoopCorner> _LoopCorners;
  Owned<ZIMTopOpSmoothSector> _SmoothSectors;
  Owned<ZIMInfoTopObject> _InfoObjects;

 private:
  ZIMGeoFactory* _Factory;
  ZIMTopData _TopData;
  double _Resolution = 0;
  double _AngularTolerance = 0;
  double _Tolerance = 0;
  std::filesystem::path _DebugOutput;
  int _ObjectKey;
  int _InfoKey;
  bool _AreObjectsAttached = false;
  bool _AreRecordsAttached = false;
};
