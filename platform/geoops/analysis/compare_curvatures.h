#pragma once

class ZIMGeoFactory;
class ZIMSoftwareConfiguration;

enum class ZIMCurvatureOrder { kEqual = 0, kFirstGreater = 1, kSecondGreater = 2 };

/// Compares signed curvatures. They are equal when their difference is within either tolerance.
ZIMCurvatureOrder CompareCurvatures(double iFirst, double iSecond, double iAbsoluteTolerance,
                                    double iRelativeTolerance);

/// The same with the factory's curvature tolerance, and its resolution as the relative one.
ZIMCurvatureOrder CompareCurvaturesWithDefaultTol(double iFirst, double iSecond, const ZIMGeoFactory* iFactory);

/// Whether a ribbon may stop at a smooth edge: the next face bends towards the ball more than the base face does, and
/// so cuts the fillet.
bool ZIMTopCurvaturePermitsRelimitation(const ZIMSoftwareConfiguration* iConfig, double iNext, double iBase,
                                        const ZIMGeoFactory* iFactory);
