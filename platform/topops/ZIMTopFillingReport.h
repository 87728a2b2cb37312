#pragma once

#include <vector>

class ZIMFace;
class ZIMSoftwareConfiguration;

/// What a fill function made: its faces, whether each is twisted, and how far the fill strays from the boundary it was
/// given, as a length (G0) and as an angle in radians (G1), beside the accuracy it aimed at. The fill function fills
/// it in and hands it to the caller, who owns it; the faces themselves belong to the shell they were put in.
class ZIMTopFillingReport {
 public:
  /// Points along each direction of the grid on which IsFaceOffsetable samples a general surface.
  static constexpr int kOffsetSamples = 17;

  ZIMTopFillingReport() = default;

  // ---- Written by the fill function

  void AddFace(ZIMFace* iFace, bool iTwisted = false) { _Faces.push_back({iFace, iTwisted}); }
  void SetG0MaxDeviation(double iDeviation) { _G0MaxDeviation = iDeviation; }
  void SetG1MaxDeviation(double iDeviation) { _G1MaxDeviation = iDeviation; }
  void SetG0MaxAccuracy(double iAccuracy) { _G0MaxAccuracy = iAccuracy; }
  void SetG1MaxAccuracy(double iAccuracy) { _G1MaxAccuracy = iAccuracy; }

  // ---- Read by the caller

  int GetNumberOfFaces() const { return static_cast<int>(_Faces.size()); }
  /// Faces run from 1; null outside 1 .. GetNumberOfFaces.
  ZIMFace* GetFace(int iIndex) const { return IsIndex(iIndex) ? _Faces[iIndex - 1].face : nullptr; }
  /// False outside 1 .. GetNumberOfFaces.
  bool IsFaceTwisted(int iIndex) const { return IsIndex(iIndex) && _Faces[iIndex - 1].twisted; }
  /// Whether the face can be offset by that signed distance along its normal N (the surface's normal times the
  /// face's orientation on it) without folding: false where a principal curvature k, positive where the face bends
  /// towards N, reaches 1 - d k <= 0 inside the face's (u, v) box. Planes, cylinders, cones, spheres and tori answer in
  /// closed form; any other surface is sampled on a grid of kOffsetSamples × kOffsetSamples points spread evenly over
  /// the box, its corners and sides included. False outside 1 .. GetNumberOfFaces or for a face without a surface;
  /// true for a zero distance. The configuration is not used.
  bool IsFaceOffsetable(int iIndex, double iSignedOffset, ZIMSoftwareConfiguration* iConfig) const;
  double GetG0MaxDeviation() const { return _G0MaxDeviation; }
  double GetG1MaxDeviation() const { return _G1MaxDeviation; }
  double GetG0MaxAccuracy() const { return _G0MaxAccuracy; }
  double GetG1MaxAccuracy() const { return _G1MaxAccuracy; }

  /// The configuration whose behaviour the caller's checks follow; not owned.
  void SetConfig(ZIMSoftwareConfiguration* iConfig) { _Config = iConfig; }
  ZIMSoftwareConfiguration* GetConfig() const { return _Config; }

 private:
  struct Entry {
    ZIMFace* face;
    bool twisted;
  };
  bool IsIndex(int iIndex) const { return iIndex >= 1 && iIndex <= GetNumberOfFaces(); }

  std::vector<Entry> _Faces;
  double _G0MaxDeviation = 0;
  double _G1MaxDeviation = 0;
  double _G0MaxAccuracy = 0;
  double _G1MaxAccuracy = 0;
  ZIMSoftwareConfiguration* _Config = nullptr;
};
