#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "geometry/ZIMGeometry.h"
#include "math/ZIMFunctionRef.h"

class ZIMBody;
class ZIMCartesianPoint;
class ZIMCircle;
class ZIMCompositeLaw;
class ZIMCone;
class ZIMConstantLaw;
class ZIMCrvLimits;
class ZIMCrvParam;
class ZIMCurve;
class ZIMCylinder;
class ZIMEdgeCurve;
class ZIMEllipse;
class ZIMDraftSurface;
class ZIMDraftSurfaceCreationData;
class ZIMFilletSurface;
class ZIMIntCurve;
class ZIMKnotVector;
class ZIMLaw;
class ZIMLine;
class ZIMMacroPoint;
class ZIMMathAxis;
class ZIMMathDirection;
class ZIMMathFunctionX;
class ZIMMathPlane;
class ZIMMathPoint;
class ZIMMathVector;
class ZIMMergedCurve;
class ZIMNurbsCurve;
class ZIMNurbsSurface;
class ZIMPCircle;
class ZIMPCurve;
class ZIMPImage;
class ZIMPLine;
class ZIMPNurbs;
class ZIMPlane;
class ZIMPoint;
class ZIMPointOnCurve;
class ZIMPointOnEdgeCurve;
class ZIMPointOnSurface;
class ZIMQRXJournalList;
class ZIMSimCurve;
class ZIMSphere;
class ZIMSurLimits;
class ZIMSurParam;
class ZIMSurface;
class ZIMTabulatedCylinder;
class ZIMTorus;
struct ZIMComponent;
struct ZIMCurveAndParam;
struct ZIMSurfaceSupport;

enum class ZIMResolutionKind { kLength = 0, kAngle = 1 };

/// Base of what an upper layer keeps once per factory; see ZIMGeoFactory::GetState.
class ZIMFactoryState {
 public:
  virtual ~ZIMFactoryState() = default;
  /// Collect() calls this once it has freed what nothing reached. A state that keeps anything about objects lets go of
  /// what it keeps about those that iFactory.FindByTag no longer finds, so that collecting leaves memory as it was.
  virtual void OnCollect(const ZIMGeoFactory& iFactory) { (void)iFactory; }
};

/// Creates and owns all the objects of one model. A factory and its objects serve one thread at a time; two factories
/// share nothing. The creations answer null for null or degenerate input, and then leave the factory as it was.
class ZIMGeoFactory {
 public:
  ZIMGeoFactory();
  ZIMGeoFactory(const ZIMGeoFactory&) = delete;
  ZIMGeoFactory& operator=(const ZIMGeoFactory&) = delete;
  /// Removes every object and destroys the states. The storage goes now, or with the last pin.
  ~ZIMGeoFactory();

  ZIMGeoFactory* GetWorkingFactory() { return this; }
  static ZIMGeoFactory* GetFactoryProtectedInterface(ZIMGeoFactory* iFactory) { return iFactory; }

  double GetResolution(ZIMResolutionKind iKind = ZIMResolutionKind::kLength) const;

  // Lifetime

  /// Makes a live object of any class, as `T(this, iArguments...)`. If the constructor throws, nothing remains.
  template <class T, class... Arguments>
  T* Make(Arguments&&... iArguments) {
    constexpr int kindIndex = ZIMKindIndex(T::kType);
    constexpr ZIMKindSet kinds = ZIMKindAndBases(T::kType);
    T* object = Construct<T>(std::forward<Arguments>(iArguments)...);
    Adopt(object, kindIndex, kinds);
    return object;
  }
  /// The same for a class whose constructor links the object to no other (a new cell or domain): it counts no uses.
  template <class T, class... Arguments>
  T* MakeUnlinked(Arguments&&... iArguments) {
    T* object = Construct<T>(std::forward<Arguments>(iArguments)...);
    Adopt(object, ZIMKindIndex(T::kType), ZIMKindAndBases(T::kType), false);
    return object;
  }
  /// A blank object for a stream to fill, as `T(this)`: neither stored nor live.
  template <class T>
  T* MakeBlank() {
    return Construct<T>();
  }

  /// Removes the object, or, if it has users, does so when the last one goes; of two waiting requests the wider holds.
  /// Nothing is freed. Null and a removed object are harmless.
  void Remove(ZIMGeometry* iObject, ZIMRemoveMode iMode = ZIMRemoveMode::kAlone) {
    if (iObject) ZIMGeometryStore::Remove(iObject, iMode);
  }
  /// Also reports the deletion, unless the journal is null.
  void Remove(ZIMGeometry* iObject, ZIMQRXJournalList* ioJournal);
  /// Frees all that cannot be reached from a live body, a live explicit object or a pin, and has the states forget
  /// it. Only the application calls this, when no operator, ribbon or tool of the factory exists.
  void Collect();

  /// The live object with that tag, or null.
  ZIMGeometry* FindByTag(int iTag) const;
  /// The highest tag given so far; 0 in a new factory.
  int GetLastTag() const;
  /// The live objects with a higher tag, in order of tags.
  std::vector<ZIMGeometry*> GetObjectsSince(int iTag) const;
  /// Calls iVisit on each object with a higher tag, in order of tags, that is live when its turn comes, without
  /// listing them: iVisit may remove objects. The objects made during the walk are not visited.
  void VisitObjectsSince(int iTag, ZIMFunctionRef<void(ZIMGeometry*)> iVisit) const;
  /// The number of live objects.
  int GetNbObjects() const;
  /// The number of objects in storage, live or removed.
  int GetNbStoredObjects() const;
  /// The bytes that the objects in storage, and the lists that they and the states keep in it, take up.
  std::size_t GetNbStoredBytes() const;
  /// For the containers of a state: their items lie in the storage beside the objects, which outlives the states.
  ZIMStorageAllocator<char> GetStorageAllocator() const;

  /// The factory's one T, a ZIMFactoryState, made at the first request: from the factory when T is constructible from
  /// it, else by default.
  template <class T>
  T& GetState() {
    static const std::size_t slot = NewStateSlot();
    // Asked at every reading of what a state keeps: the state that is there already is found inline.
    if (slot < _States.size() && _States[slot]) [[likely]]
      return static_cast<T&>(*_States[slot]);
    return MakeState<T>(slot);
  }

  /// An empty body. Defined in the topology layer.
  ZIMBody* CreateBody();

  // Curves

  ZIMLine* CreateLine(const ZIMMathPoint& iStart, const ZIMMathPoint& iEnd);
  ZIMLine* CreateLine(const ZIMMathPoint& iOrigin, const ZIMMathDirection& iDirection);
  ZIMCircle* CreateCircle(double iRadius, const ZIMMathPlane& iPlane, double iStartAngle = 0,
                          double iEndAngle = kFullTurn);
  ZIMEllipse* CreateEllipse(double iMajorRadius, double iMinorRadius, const ZIMMathPlane& iPlane,
                            double iStartAngle = 0, double iEndAngle = kFullTurn);
  ZIMNurbsCurve* CreateNurbsCurve(const ZIMKnotVector& iKnots, const std::vector<ZIMMathPoint>& iPoles,
                                  const std::vector<double>& iWeights = {});
  /// A cubic through the points, parametrised by chord length. The tangents are one for each point, those of the two
  /// ends, or none; only their directions count.
  ZIMNurbsCurve* CreateInterpolation(const std::vector<ZIMMathPoint>& iPoints,
                                     const std::vector<ZIMMathVector>& iTangents);

  // Curves on surfaces. Where limits are given, they are the parameters that the two ends get.

  ZIMPLine* CreatePLine(const ZIMSurParam& iStart, const ZIMSurParam& iEnd, ZIMSurface* iSurface);
  ZIMPLine* CreatePLine(const ZIMSurParam& iStart, const ZIMSurParam& iEnd, ZIMSurface* iSurface,
                        const ZIMCrvLimits& iLimits);
  ZIMPCircle* CreatePCircle(double iRadius, const ZIMSurParam& iCenter, double iStartAngle, double iEndAngle,
                            ZIMSurface* iSurface);
  /// A sense of -1 measures the two angles clockwise from the u direction; the start is still the smaller.
  ZIMPCircle* CreatePCircle(double iRadius, const ZIMSurParam& iCenter, double iStartAngle, double iEndAngle,
                            ZIMSurface* iSurface, const ZIMCrvLimits& iLimits, short iSense = 1);
  ZIMPNurbs* CreatePNurbs(ZIMSurface* iSurface, const ZIMKnotVector& iKnots, const std::vector<ZIMSurParam>& iPoles,
                          const std::vector<double>& iWeights = {});
  /// The exact p-curve of a 3D curve that lies on an analytic surface, on the turn nearest to iNear.
  ZIMPImage* CreatePImage(ZIMCurve* iCurve, ZIMSurface* iSurface, const ZIMSurParam& iNear);

  // Surfaces. A sense of -1 turns u, and the angles given for it, the other way about the axis.

  ZIMPlane* CreatePlane(const ZIMMathPlane& iPlane);
  ZIMPlane* CreatePlane(const ZIMMathPoint& iOrigin, const ZIMMathVector& iNormal);
  ZIMPlane* CreatePlane(const ZIMMathPoint& iOrigin, const ZIMMathPoint& iAlongU, const ZIMMathPoint& iThird);
  ZIMCylinder* CreateCylinder(const ZIMMathAxis& iAxes, double iRadius, double iLowV, double iHighV, double iStartAngle,
                              double iEndAngle, short iSense = 1);
  ZIMCone* CreateCone(const ZIMMathAxis& iAxes, double iRadius, double iHalfAngle, double iLowV, double iHighV,
                      double iStartAngle, double iEndAngle, short iSense = 1);
  /// The longitude goes from 0 to 2π.
  ZIMSphere* CreateSphere(const ZIMMathAxis& iAxes, double iRadius, short iSense = 1);
  ZIMTorus* CreateTorus(const ZIMMathAxis& iAxes, double iMajorRadius, double iMinorRadius, double iStartAngleU,
                        double iEndAngleU, double iStartAngleV, double iEndAngleV, short iSense = 1);
  ZIMTabulatedCylinder* CreateTabulatedCylinder(ZIMCurve* iProfile, const ZIMMathDirection& iDirection, double iLowV,
                                                double iHighV);
  /// Pole (i, j) is at i × iKnotsV.GetNbPoles() + j.
  ZIMNurbsSurface* CreateNurbsSurface(const ZIMKnotVector& iKnotsU, const ZIMKnotVector& iKnotsV,
                                      const std::vector<ZIMMathPoint>& iPoles,
                                      const std::vector<double>& iWeights = {});
  /// Two or three supports, which the surface takes over. Without a radius the fillet is variable, and its radius is
  /// that of its sections.
  ZIMFilletSurface* CreateFilletSurface(ZIMSurface* iBasic, std::vector<ZIMSurfaceSupport> iSupports,
                                        std::optional<double> iRadius);
  /// Two or three supports. The creation data, of a draft on both sides, may be null.
  ZIMDraftSurface* CreateDraftSurface(ZIMSurface* iBasic, const std::vector<ZIMSurfaceSupport>& iSupports,
                                      std::unique_ptr<ZIMDraftSurfaceCreationData> iCreationData);

  // Edge curves. Orientations are relative to the first curve: if that is given as -1 all are negated, and one that is
  // missing or 0 is found. Where limits are given, ends go to ends; else a map covers the longest stretch that the
  // curves have in common. The simplest map that fits is taken: identity, affine, or a spline through projections.

  /// Over one curve, with its parameter, direction and limits.
  ZIMSimCurve* CreateSimCurve(ZIMCurve* iCurve);
  /// Over several, each within its current limits.
  ZIMSimCurve* CreateSimCurve(const std::vector<ZIMCurve*>& iCurves, const std::vector<short>& iOrientations = {});
  /// Over curves that were made with one parameter. Nothing is evaluated, so this is the cheap way.
  ZIMSimCurve* CreateSimCurveWithOneParameter(const std::vector<ZIMCurve*>& iCurves);
  /// The two curves have one parameter.
  ZIMIntCurve* CreateIntCurve(ZIMPCurve* iOnFirst, ZIMPCurve* iOnSecond);
  /// Null when the curves have no stretch in common.
  ZIMMergedCurve* CreateMergedCurve(ZIMCurve* iFirst, ZIMCurve* iSecond = nullptr);
  ZIMMergedCurve* CreateMergedCurve(ZIMCurve* iFirst, const ZIMCrvLimits& iFirstLimits, ZIMCurve* iSecond,
                                    const ZIMCrvLimits& iSecondLimits);
  ZIMMergedCurve* CreateMergedCurve(const std::vector<ZIMComponent>& iComponents);

  // Points. No distance or limit is checked.

  ZIMCartesianPoint* CreateCartesianPoint(const ZIMMathPoint& iPosition);
  ZIMPointOnSurface* CreatePointOnSurface(ZIMSurface* iSurface, const ZIMSurParam& iParam);
  ZIMPointOnCurve* CreatePointOnCurve(ZIMCurve* iCurve, const ZIMCrvParam& iParam);
  ZIMPointOnEdgeCurve* CreatePointOnEdgeCurve(ZIMEdgeCurve* iEdgeCurve, const ZIMCrvParam& iParam);
  /// iCurve is related to the edge curve, as a rule one of its components.
  ZIMPointOnEdgeCurve* CreatePointOnEdgeCurve(ZIMCurve* iCurve, const ZIMCrvParam& iParam, ZIMEdgeCurve* iEdgeCurve);
  ZIMPointOnEdgeCurve* CreatePointOnEdgeCurve(const std::vector<ZIMCurveAndParam>& iPairs, ZIMEdgeCurve* iEdgeCurve);
  /// The same place on a related edge curve.
  ZIMPointOnEdgeCurve* CreatePointOnEdgeCurve(const ZIMPointOnEdgeCurve* iPoint, ZIMEdgeCurve* iEdgeCurve);
  ZIMMacroPoint* CreateMacroPoint(const std::vector<ZIMPoint*>& iPoints = {});
  /// The same for points named in place, with no list made of them.
  ZIMMacroPoint* CreateMacroPoint(std::initializer_list<ZIMPoint*> iPoints);

  // Laws, over bounds low < high

  ZIMConstantLaw* CreateConstantLaw(double iLow, double iHigh, double iValue);
  /// Over [min(t0, t1), max(t0, t1)].
  ZIMCompositeLaw* CreateLinearLaw(double iT0, double iV0, double iT1, double iV1);
  /// Owns a copy of the function; null if it cannot be copied.
  ZIMCompositeLaw* CreateLaw(double iLow, double iHigh, const ZIMMathFunctionX& iFunction);
  /// One bound more than pieces, increasing. Each piece's bounds are mapped onto its span, and the composite uses it.
  ZIMCompositeLaw* CreateCompositeLaw(std::vector<double> iBounds, std::vector<ZIMLaw*> iPieces);

  // For debug displays

  /// The four p-lines round the limits.
  std::vector<ZIMPLine*> CreateBoundingOnSurf(ZIMSurface* iSurface, const ZIMSurLimits& iLimits);
  /// An arrow head with its tip at the point.
  ZIMCone* CreateBoundingCone(const ZIMMathPoint& iTip, const ZIMMathDirection& iDirection, double iSize);
  ZIMCurve* CreateLimitedCopy(const ZIMCurve* iCurve, const ZIMCrvLimits& iLimits);

 private:
  friend class ZIMGeometry;
  friend class ZIMQRXStream;
  static constexpr double kFullTurn = 2 * std::numbers::pi;

  /// iUsesAny false for an object linked to no other, whose uses need no counting.
  void Adopt(ZIMGeometry* iObject, int iKindIndex, ZIMKindSet iKinds, bool iUsesAny = true);
  static std::size_t NewStateSlot();
  /// The number of slots given out so far, to any kind of state.
  static std::size_t CountStateSlots();
  /// The first request of a state, in a slot of its own. The first growth makes room for every kind of state known
  /// by then: a factory made after others asks for most of them, one after the other.
  template <class T>
  [[gnu::noinline]] T& MakeState(std::size_t iSlot) {
    if (iSlot >= _States.size()) _States.resize(std::max(iSlot + 1, CountStateSlots()));
    if constexpr (std::is_constructible_v<T, ZIMGeoFactory&>)
      _States[iSlot] = std::make_unique<T>(*this);
    else
      _States[iSlot] = std::make_unique<T>();
    return static_cast<T&>(*_States[iSlot]);
  }

  /// Objects lie in blocks of the storage, which sorts them by size so that objects of a kind lie together.
  template <class T, class... Arguments>
  T* Construct(Arguments&&... iArguments) {
    static_assert(sizeof(T) <= kLargestObject && alignof(T) <= alignof(std::max_align_t));
    void* block = AllocateBlock(sizeof(T));
    try {
      T* object = ::new (block) T(this, std::forward<Arguments>(iArguments)...);
      NoteBlock(object, sizeof(T));
      return object;
    } catch (...) {
      FreeBlock(block, sizeof(T));
      throw;
    }
  }
  static constexpr std::size_t kLargestObject = 0xFFFF;
  void* AllocateBlock(std::size_t iBytes);
  void FreeBlock(void* iBlock, std::size_t iBytes) noexcept;
  static void NoteBlock(ZIMGeometry* ioObject, std::size_t iBytes) noexcept;

  ZIMGeometryStore* _Store;  // shared with the pins
  std::vector<std::unique_ptr<ZIMFactoryState>> _States;
};

using ZIMGeoFactoryProtected = ZIMGeoFactory;
