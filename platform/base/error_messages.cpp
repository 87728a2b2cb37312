/*
 * Turns failure identifiers into English by two independent lookups. A text key is searched in a
 * constant table and gives whole sentences for the user, while a numeric code goes through a
 * switch and gives a short phrase to be set into a larger sentence. Both answer views of string
 * literals, so nothing is allocated or freed and the results stay valid for the whole run. An
 * identifier that neither knows gives an empty view, not an error, and the caller has to provide
 * for that. There is no shared mutable state, so calls may come from several threads at once.
 */
#include "base/error_messages.h"

#include "base/ZIMError.h"

namespace {

// Both members are views and own nothing. They must refer to text that lives as long as the
// program, as the literals below do, because ZIMFindKeyMessage hands the text out without copying
// it.
struct KeyMessage {
  std::string_view key, text;
};

// A key is compared character by character, so its case, its number and even a blank at its end
// belong to it. "TopOpInNull" and "TopOpInNULL" are two entries with different texts, and the
// three keys that begin with "TopOpInMultiRibbonImpossibleSelection_ERR_" are told apart by 6137,
// 6140 and 6145 alone. Change a key only together with the code that raises it, or its message is
// no longer found. The group headings serve the reader and play no part in the search. A long text
// is split into adjacent literals that the compiler joins, so the blank before each break must
// stay.
constexpr KeyMessage kKeyMessages[] = {
    // General
    {"TopOpInNull",
     "Something that the operation needs is missing, or is not supported here. Check that every input is given and "
     "none is empty."},
    {"TopOpInNULL",
     "Something that the operation needs is missing. Check that every input is given and none is empty."},
    {"TopOpIntInvalidInput", "The input cannot be used. Check the selection and the parameters."},
    {"TopOpIntNotImplemented", "This configuration is not supported. Try a simpler selection or other options."},
    {"TopOpIntBadTopology",
     "The faces and edges are not connected as the operation expects. Check the input body, and heal it if needed."},
    {"TopOpIntBadGeometry",
     "A curve or a surface cannot be used. Look for degenerate or self-crossing geometry near the selection."},
    {"TopOpInNonManifold",
     "The body is not manifold: more than two faces meet at an edge. Split it into manifold parts first."},
    {"TopOpInDiscontinuousGeometry", "The geometry has a gap or a break that is too large. Heal or smooth it first."},
    {"TopOpInNotLyingOn", "The curve does not lie on its support. Project it onto the support first."},
    {"TopOpInPtNotLyingOnShell", "The point does not lie on the support. Project it onto the support first."},
    {"TopOpInLayDownNotOnSkin_ERR_6450",
     "The wire cannot be laid on the support, because part of it lies off it. Project the wire, or extend the "
     "support."},
    {"TopOpInNonWireBody_ERR_5009", "The input is not a wire. Give a body made of connected edges."},
    {"TopOpInOperationNotPossibleOnMultipleShells_6117",
     "The supports belong to different shells, which this operation does not allow. Select faces of one shell."},
    {"TopOpInOperationNotPossibleOnMultipleBodies_6118",
     "The supports belong to different bodies, which this operation does not allow. Select faces of one body."},
    {"TopOpInTooComplexOperation_ERR_6139",
     "The border of a new face is too complex to be closed. Do the operation in several steps, or with a smaller "
     "value."},
    {"TopOpInTangencyMaxGapDetection_ERR_5013",
     "The nearly tangent edges of the body could not be smoothed. Make the faces tangent at the edges shown."},

    // Fillets: selection and start
    {"TopOpInInitialization_ERR_5004",
     "No fillet of this size fits between the supports. Change the radius, or the side chosen on each support."},
    {"TopOpIntRibbonInitialization",
     "The fillet cannot be started on the selection. Try a smaller radius, and check that the edge is sharp."},
    {"TopOpInMultiRibbonInitialization_ERR_6101",
     "One of the fillets has no edge to follow. Select at least one sharp edge for each."},
    {"TopOpInRibbonInitializationWithTangentIntersection_ERR_6166",
     "The operation cannot start where the supports are tangent. Select a place where they meet at an angle."},
    {"TopOpInRibbonInitializationWithLocalAmbiguity_ERR_6167",
     "There are several ways to start at the selection. Select a smaller or clearer part."},
    {"TopOpInRibbonInitializationOnSelection_ERR_6169",
     "The selected faces share no edge with the neutral element. Select faces that touch it."},
    {"TopOpInRibbonMultipleSelection",
     "The same chain of edges is selected more than once. Keep one selection for each chain."},
    {"TopOpInFilletBadRadius",
     "A fillet radius must be a positive number. Give each selected edge a radius above zero."},
    {"TopOpInFilletSmoothEdge",
     "A selected edge joins its faces smoothly, so there is nothing to round. Select only sharp edges."},
    {"TopOpInFilletFreeEdge",
     "A selected edge borders one face or none, so a fillet has nothing to lean on. Select edges between two faces."},
    {"TopOpInFilletBadRatio",
     "A radius is placed at a ratio along its edge, or given a slope, that is not a finite number. Give finite values, "
     "the ratio from 0 at the start of the edge to 1 at its end."},
    {"TopOpInFilletEdgeNotInBody", "A selected edge is not part of the body to fillet. Select edges of that body."},
    {"TopOpInFilletNoEdge", "No edge is selected, so there is nothing to fillet. Select at least one edge."},
    {"TopOpInRibbonVariableSelection",
     "The edges of a variable fillet do not form one chain. Select consecutive, tangent edges."},
    {"TopOpIntRibbonOrder",
     "The fillets cannot be put in an order in which each can be built. Make them in separate operations."},
    {"TopOpInMultiRibbonImpossibleSelection_ERR_6137",
     "The selection makes several separate chains where one is needed. Treat each in its own operation."},
    {"TopOpInMultiRibbonImpossibleSelection_ERR_6140",
     "Some selected edges stay sharp when these fillets are made together. Make them in separate operations."},
    {"TopOpInMultiRibbonImpossibleSelection_ERR_6145",
     "The fillets collide at the places shown. Reduce their radii, or make them in separate operations."},
    {"TopOpInMultiSurfaces_ERR_5002",
     "The hold curve lies on a sharp edge, so its face is ambiguous. Move it onto one face."},
    {"TopOpInHoldCurveContainsAJunctionEdge_6114",
     "The hold curve runs along an edge where faces join. Check the fillet there, or move the curve."},
    {"TopOpInDistanceLawNegativeValue_ERR_6141",
     "The law takes a negative value. Keep it positive along the whole spine."},
    {"TopOpInDistanceLawNotPeriodicForClosedSpine_ERR_6142",
     "The spine is closed but the law is not periodic. Give it the same value and slope at both ends."},
    {"TopOpInDistanceLawZeroExceptAtEnds_ERR_6143",
     "The law is zero inside its range. It may be zero only at its ends."},
    {"TopOpInFilletIntersection_ERR_6147",
     "A selected edge meets no other. To fillet an intersection, select chains that meet at their ends."},
    {"TopOpInFilletIntersection_ERR_6148",
     "The edges that meet are not all convex or all concave. Fillet each kind in its own operation."},
    {"TopOpInFilletIntersection_ERR_8051",
     "More than two selected chains meet at a vertex. To fillet an intersection, select only two there."},

    // Fillets: propagation and trimming
    {"TopOpIntRibbonInternalError",
     "The fillet met a configuration that it cannot handle. Try a slightly different radius, or fewer edges at once."},
    {"TopOpIntRibbonRelimitation",
     "The fillet cannot be trimmed against the neighbouring faces. Try a smaller radius, or another order of fillets."},
    {"TopOpIntRibbonNoGeometry", "No surface could be computed along the selection. Try a smaller radius or distance."},
    {"TopOpIntRibbonTooManySolution",
     "Several fillets fit the selection. Select fewer faces, or give a point near the one wanted."},
    {"TopOpIntRibbonNoExtrapolation",
     "A face cannot be extended far enough to meet the fillet. Try a smaller radius, or enlarge the face."},
    {"TopOpIntTwistedRibbon ",
     "The fillet twists, because the supports curve more tightly than its radius. Try a smaller radius."},
    {"TopOpInFilletInternalTwist_ERR_8057",
     "The fillet twists, and the twisted part cannot be replaced. Try a smaller radius."},
    {"TopOpInSweepTopologicalTwist_ERR_7027",
     "The swept surface crosses itself. Use a smaller section or a smoother spine."},
    {"TopOpInMakeSweepSegmentWire", "A wire that divides the sweep has no edge. Check the segmentation wires."},
    {"TopOpInRibbon_InternalErrorForInfiniteLoop_ERR_6135",
     "The fillet stopped advancing along its supports. Try a slightly different radius, or remove tiny faces on its "
     "way."},
    {"TopOpInKeepEdgeSpecificRelim_6111",
     "The fillet cannot end at the corner of an edge to keep. Keep the next edge too, or reduce the radius."},
    {"TopOpInStopOnSnapping_6112",
     "The fillet stopped where it passes very close to a vertex or an edge. Try a slightly different radius."},
    {"TopOpInStopOnStoppedOnSingularity_6113",
     "The fillet is blocked at a singular point of its supports. Try a smaller radius, or limit it before that point."},
    {"TopOpInCouldNotBePropagatedAsExpected_6115",
     "The fillet cannot be continued along its supports. Try a smaller radius, or name the edges to keep."},
    {"TopOpInSupportRelimitationNotAsExpected_6116",
     "A support was not trimmed as expected at the end of the fillet. Check the result there."},
    {"TopOpInRelimitationNoContactOnASupport_6119",
     "The end of the fillet does not touch one of its supports. Check the result there, or reduce the radius."},
    {"TopOpInUnexpectedPointedBlend_6120",
     "The fillet narrows to a point where none was expected. Check that the supports are not tangent there."},
    {"TopOpInImpossibleTrim_ERR_6138",
     "The supports cannot be trimmed, because the borders of the fillets cross. Reduce the radius, or do not trim."},
    {"TopOpInFilletRemainingSharpEdges_ERR_8060",
     "Some selected edges are still sharp. Fillet them in another operation, or with a smaller radius."},

    // Corners between fillets
    {"TopOpInVertexBlendTrackCreation_ERR_6130",
     "The border of the corner blend cannot be built. Change the setback distances."},
    {"TopOpInVertexBlendSurfaceCreation_ERR_6131",
     "The corner blend cannot be filled with a valid surface. Increase the setback distances, or change the radii."},
    {"TopOpInVertexBlendAllEdgesMustBeFilleted_ERR_6133",
     "A corner blend needs a fillet on every sharp edge of its vertex. Add the missing edges to the selection."},
    {"TopOpInVertexBlendFilletsCannotCollide_ERR_6134",
     "The fillets do not meet at the vertex of a corner blend. Remove that corner, or select the edges that end "
     "there."},

    // Limiting and parting elements
    {"TopOpInLimitingVsInitialBody_ERR_6103",
     "The limiting element cannot be placed relative to the body. Make it cross the body clearly."},
    {"TopOpInPartingCannotBeUsed_ERR_6105",
     "The parting element cannot be used with this body. Use a valid surface that cuts right through it."},
    {"TopOpInPartingOrientation_ERR_6160",
     "The side to keep of the parting element is missing or inconsistent. Give its orientation."},
    {"TopOpInMultiLimitingIntersection_ERR_6164",
     "Limiting or parting elements cross one another. Trim them, or join them into one."},
    {"TopOpInMultiLimitingIntersection_ERR_6165",
     "Limiting or parting elements collide on the drafted faces. Move them apart, or join them into one."},

    // Drafts
    {"TopOpIntDraftInternalError",
     "The draft met a configuration that it cannot handle. Try a slightly different angle, or fewer faces at once."},
    {"TopOpIntDraftInitialization",
     "The draft cannot be started. Check the neutral element, the pulling direction and the angle."},
    {"TopOpIntDraftRelimitation", "The drafted faces cannot be trimmed against their neighbours. Try a smaller angle."},
    {"TopOpInDraftAddRemove_ERR_6150",
     "The draft would add matter in one place and remove it in another. Split the selection, or use a parting "
     "element."},
    {"TopOpInDraftReflect_ERR_6151",
     "The draft cannot be continued where the reflect line leaves its face. Change the angle, or use a parting "
     "element."},
    {"TopOpInDraftTwistOnNeutral_ERR_6152",
     "The drafted face twists on the neutral curve. Smooth that curve, or change the pulling direction."},
    {"TopOpInDraftInternalTwist_ERR_6153",
     "The drafted face crosses itself. Try a smaller angle, or limit its height."},
    {"TopOpInDraftCollision_ERR_6154", "Drafted faces collide. Try a smaller angle, or draft them separately."},
    {"TopOpInDraftCurvatureInversion_ERR_6155",
     "The curvature of the support changes sign along the draft. Change the angle or the direction, or split the "
     "selection."},
    {"TopOpInDraftRelimitation_ERR_6156",
     "The drafted faces cannot be trimmed against the body. Try a smaller angle, or add a limiting element."},
    {"TopOpInDraftRelimitation_ERR_6161",
     "The draft stops at an end where it cannot be trimmed. Extend the selection there, or add a limiting element."},
    {"TopOpInDraftRelimitation_ERR_6162",
     "The draft stops at an end where it cannot be trimmed. Change the angle, or add a limiting element."},
    {"TopOpInDraftRelimitation_ERR_6163",
     "The draft cannot be continued to its end, and cannot be trimmed there. Try a smaller angle, or add a limiting "
     "element."},
    {"TopOpInDraftCreationDraftFaces_ERR_6157",
     "The drafted faces cannot be built. Check the neutral element, and try a smaller angle."},
    {"TopOpInDraftCreationDraftFaces_ERR_6158",
     "Some drafted faces cannot be built. Check the pulling direction, and try a smaller angle."},
    {"TopOpInDraftInternalDiscontinuity_ERR_6159",
     "The drafted faces leave a gap between them. Make the neutral curve tangent-continuous, or draft them "
     "separately."},
    {"TopOpInDraftAutomaticLimiting_ERR_6176",
     "There is no such automatic limiting element. Give an index within their number, and a distance that is not "
     "negative."},
    {"TopOpInDraftAutomaticUntwistFailure_ERR_6180",
     "The twisted part of the draft cannot be removed automatically. Add limiting elements around it, or reduce the "
     "angle."},
    {"TopOpInReflectLineOperator_ERR_6181",
     "The reflect line is irregular at the points shown. Check it there, or change the angle slightly."},

    // Parallel curves
    {"TopOpInInvalidProfileBody",
     "The profile cannot be thickened. Check that it is a valid wire, and try a smaller thickness."},
    {"TopOpInNonC0Law_ERR_5008", "The distance law jumps. Give a continuous law."},
    {"TopOpInParallelLoop", "The parallel curve makes a loop that cannot be removed. Try a smaller distance."},
    {"TopOpInParallelClosedWire_ERR_6301",
     "The parallel of a closed wire cannot follow a varying law. Use a constant distance, or open the wire."},
    {"TopOpInParallelNoEdgeSolution_ERR_6305",
     "No parallel curve exists at this distance. Try a smaller distance, or the other side."},
    {"TopOpInParallelExtInMatter_ERR_6306",
     "An end of the parallel curve comes too close to the input curve. Try a smaller distance."},
    {"TopOpInParallelSolToBoundary_ERR_6307",
     "The parallel curve runs into the border of the support. Try a smaller distance, or extend the support."},
    {"TopOpInParallelInvalidSol_ERR_6308",
     "The parallel curve found is not valid. Try a smaller distance, or smooth the input curve."},
    {"TopOpInParallelNotComputed_ERR_6313",
     "The parallel of part of the curve cannot be computed. Try a smaller distance, or smooth that part."},
    {"TopOpInParallelDeviationDueToGap_WNG_6320",
     "Gaps in the input make the parallel curve deviate more than was allowed. Heal the input, or allow more "
     "deviation."},
    {"TopOpInParallelReorderingPb_WNG_6327",
     "The pieces of the parallel curve could not be put in order. Check the result, or change the distance slightly."},
    {"TopOpInParallelNewSearchEquivExt_ERR_6348",
     "The ends of the parallel curve cannot be matched with those of the input. Change the distance slightly."},
    {"TopOpInParallelRelimitationPb_ERR_6349",
     "The pieces of the parallel curve cannot be trimmed against one another. Try a smaller distance."},

    // Corners between curves
    {"TopOpInCornerOutsideSupport",
     "The corner lies outside its support. Try a smaller radius, or extend the support."},
    {"TopOpInCornerDegenerated",
     "The corner shrinks to a point. Try a larger radius, and check that the curves are not tangent."},
    {"TopOpInCornerNotAvailable", "This kind of corner is not available for these inputs. Choose another circle mode."},
    {"TopOpIntCornerTooManySolutions", "Too many corners fit the curves. Shorten the curves, or choose their sides."},
    {"TopOpInTrimmedCorner_ERR_6300",
     "The curves cannot be trimmed while several corners fit them. Choose one corner, or do not trim."},
    {"TopOpInConnectImpossibleTrim_ERR_6310",
     "The curve cannot be trimmed, because the arc does not continue it at both ends. Choose another solution, or do "
     "not trim."},
    {"TopOpInConnectClosedTrim_ERR_6311", "A closed curve cannot be trimmed. Open it, or do not trim."},
    {"TopOpInConnectTrimForClosedConnect_ERR_6317",
     "The curves cannot be trimmed by a closed arc. Ask for an open arc, or do not trim."},
    {"TopOpInCornerTgtCenterOnPt_ERR_6315",
     "The centre cannot be projected onto the curve. Move the centre, or extend the curve."},
    {"TopOpInCornerTgtCenterOnPt_ERR_6316",
     "The circle has no single point of tangency with the curve. Move the centre."},
    {"TopOpInTangentInputCorner_ERR_6318",
     "The two curves overlap, so the corner is not defined. Remove their common part."},
    {"TopOpInParallelIntersectDim1Corner_ERR_6319",
     "The curves are parallel at twice the radius, so endless corners fit. Change the radius."},
    {"TopOpInCornerLayDownMultiDomain_ERR_6321",
     "A curve falls into several pieces on the support. Use a connected curve that lies wholly on it."},
    {"TopOpInCornerInternalError_ERR_6324",
     "The corner cannot be placed on its curves. Try a slightly different radius."},
    {"TopOpInCornerParallelError_ERR_6325",
     "A curve cannot be offset by the radius of the corner. Try a smaller radius, or smooth the curve."},
};

}  // namespace

// The argument is needed only during the call and may view a temporary string; the answer refers
// to the table and outlives it. The key has to be passed whole, since a prefix or a key with added
// text matches nothing.
std::string_view ZIMFindKeyMessage(std::string_view iKey) {
  // A plain scan from the top, which needs no sorted table, so a new entry can go in the group
  // where it reads best. The first match wins: of two entries with the same key, the later would
  // never be reached. "TopOpInNULL", for example, fails against the first entry on its last
  // letters and is answered by the second.
  for (const KeyMessage& message : kKeyMessages)
    if (message.key == iKey) return message.text;
  // The view for an unknown key has a null data pointer, not just a zero length. Test it with
  // empty() before handing its data() to anything that expects a C string.
  return {};
}

// Unlike the table's texts, these phrases start in lower case, have no full stop and give no
// advice, so the caller supplies the sentence around them. Keep a new phrase in that form, or the
// joined sentence will read badly.
std::string_view ZIMFindCodeMessage(unsigned iCode) {
  // The labels must be constants with distinct values: giving two codes the same number stops the
  // build here, which guards against one phrase hiding another. The order of the cases has no
  // effect on the answer.
  switch (iCode) {
    case kCodeNotImplemented: return "the configuration is not supported";
    // Says that the curve is absent. A curve that is there but cannot be used has the phrase of
    // kCodeBadGeometry.
    case kCodeMissingCurve: return "a curve is missing";
    // The "it" has no subject of its own, so the sentence built around this phrase must first name
    // what failed.
    case kCodeImpossibleState: return "it reached an inconsistent state";
    case kCodeNoDeformation: return "a surface could not be deformed";
    // The least specific phrase for an input. Radii, supports, directions, orientations, sides and
    // positions have cases of their own below, which tell the reader more.
    case kCodeBadArgument: return "a value is missing or out of range";
    case kCodeBadTopology: return "faces and edges are not connected as expected";
    case kCodeBadGeometry: return "a curve or a surface cannot be used";
    case kCodeTracksNotSynchronized: return "the borders of a new face are out of step";
    case kCodeSplitFailed: return "an edge or a face could not be split";
    // Three codes speak of supports and are easily confused: this one is about how many there are,
    // kCodeBadSupport about one that is present but unusable, and kCodeBadSupportIndex about one
    // that is not found.
    case kCodeBadSupportCount: return "the number of supports is wrong";
    // One phrase covers the radius, the law and the spine, so the text alone does not tell which
    // of them was refused.
    case kCodeBadRadius: return "a radius, a law or a spine cannot be used";
    case kCodeBadSupport: return "a support cannot be used";
    // Reports a single section that is absent; the next case reports sections that do not agree
    // with one another.
    case kCodeBadSectionIndex: return "a section is missing";
    case kCodeBadSectionList: return "the sections are inconsistent";
    case kCodeBadDirection: return "a direction is not valid";
    // Here the cell exists but is not of the kind wanted. An absent cell is reported by
    // kCodeMissingCell, and one without a curve, surface or point behind it by
    // kCodeMissingGeometry.
    case kCodeBadCellKind: return "a cell is of an unexpected kind";
    case kCodeBadOrientation: return "an orientation is not valid";
    // Differs from kCodeBadArgument: there a value that was given or expected is at fault, here
    // the computation came to no value.
    case kCodeUndeterminedValue: return "a value could not be determined";
    case kCodeBadSide: return "a side is not valid";
    case kCodeBadPosition: return "a position is not valid";
    // Worded like the phrases for cells and contacts: the thing was found, but its type is not one
    // that the code handles.
    case kCodeBadSolutionType: return "a solution is of an unexpected kind";
    case kCodeBadSupportIndex: return "a support is missing";
    case kCodeBadContactKind: return "a contact is of an unexpected kind";
    case kCodeMissingWire: return "a wire is missing";
    // Face, edge and vertex share this code, so a caller that needs to know which one is absent
    // must learn it elsewhere.
    case kCodeMissingCell: return "a face, an edge or a vertex is missing";
    case kCodeMissingGeometry: return "a cell has no geometry";
    // Speaks of the choice among solutions, and does not say whether there were none or too many.
    case kCodeNoSolutionChosen: return "no solution could be chosen";
    // The code is a plain unsigned and not an enumeration, so the compiler cannot warn about a
    // constant that has no case. A code added elsewhere ends here and gives an empty view until a
    // phrase is added above. As with an unknown key, the view's data pointer is null.
    default: return {};
  }
}
