/*
 * Cuts a range of sections into packages through SortInAndOutNuplets, then counts again how many
 * of the packages hold a section in.
 */
#include "frame/ZIMRibInit.h"
#include "ribbon/utilities/package_sorting.h"

std::vector<ZIMFilletPaquage> ZIMRibInit::SortListOfNuplets(ZIMListPtrZIMTopRibNuplet& iNuplets, int iStart, int iEnd,
                                                            int& oLast, int& oNbIn, int& oInPackage) {
  oLast = -1;
  oNbIn = 0;
  oInPackage = 0;
  std::optional<std::vector<ZIMFilletPaquage>> packages =
      SortInAndOutNuplets(iNuplets, iStart, iEnd, oLast, oNbIn, oInPackage, GetSoftwareConfiguration(), false, nullptr);
  if (!packages) {
    oLast = -1;
    oNbIn = 0;
    return {};
  }
  // The initialisations count the packages that hold a section in, not the sections.
  oNbIn = 0;
  // FirstIn is 0 in a package without a section in: values 0, 3 and 7 give 2.
  for (const ZIMFilletPaquage& package : *packages)
    if (package.FirstIn != 0) ++oNbIn;
  return std::move(*packages);
}
