// Whether a relimitation ribbon of a fillet bounds a part of the fillet that lies along its edges.

#pragma once

class ZIMRlmRib;

/// Whether the relimitation ribbon runs, over more than a point, beside a section of its fillet that lies inside the
/// initial solution. Ribbons that only bound the fillets beyond their edges enclose none of them. Where the stretches
/// cannot be compared (no fillet, a closed track, an end without parameter), the answer is true.
bool RunsBesideInitialSection(ZIMRlmRib* iRibbon);
