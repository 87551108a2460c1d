#pragma once
// The polygon tessellator in libtess2's calling form, over the GLU tessellator (the SGI algorithm
// libtess2 derives from): contours go in, triangles and their vertices come out. Only triangle
// output (TESS_POLYGONS with three vertices per polygon) is offered. One tessellator belongs to one
// thread at a time; separate tessellators may run on separate threads. GLU keeps its working mesh
// in its own heap; the contours and the results are held under the tessellator's memory label.
#include "Runtime/Allocator/MemLabel.h"

typedef float TESSreal;
typedef int TESSindex;
struct TESStesselator;

enum TessWindingRule
{
    TESS_WINDING_ODD = 0,
    TESS_WINDING_NONZERO = 1,
    TESS_WINDING_POSITIVE = 2,
    TESS_WINDING_NEGATIVE = 3,
    TESS_WINDING_ABS_GEQ_TWO = 4,
};

enum TessElementType
{
    TESS_POLYGONS = 0,
};

TESStesselator* tessNewTess(const MemLabelId& label = kMemDefault);
void tessDeleteTess(TESStesselator* tess);

// Copies `count` points of `size` (2 or 3) floats, `stride` bytes apart, as one closed contour.
// A non-finite coordinate or a bad size is logged and makes the next tessTesselate fail.
void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count);

// Tessellates the contours added since the last call (they are consumed) into triangles with
// `vertexSize` (2 or 3) floats per output vertex. `normal` gives the plane's orientation; null
// derives it from the contours. Returns 1 on success (no contours give no triangles), 0 on failure
// (bad arguments or contours, or the tessellator's own error), leaving the results empty.
int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                  const TESSreal* normal);

// Results of the last tessTesselate: the distinct vertices the triangles use (input points and the
// points where contours cross), and three vertex indices per triangle.
int tessGetVertexCount(TESStesselator* tess);
const TESSreal* tessGetVertices(TESStesselator* tess);
int tessGetElementCount(TESStesselator* tess);
const TESSindex* tessGetElements(TESStesselator* tess);
