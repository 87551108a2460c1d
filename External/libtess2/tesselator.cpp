#include "External/libtess2/tesselator.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/DynamicArray.h"

struct TESStesselator
{
    explicit TESStesselator(const MemLabelId& memLabel)
        : label(memLabel), points(memLabel), contourEnds(memLabel), pending(memLabel), vertices(memLabel),
          elements(memLabel)
    {
    }

    MemLabelId label;
    // x, y, z per point: the contours' points, then the crossings GLU creates while tessellating.
    dynamic_array<double> points;
    dynamic_array<int> contourEnds; // one past each contour's last point
    bool badContour = false;

    // Point indices of the triangles GLU has emitted so far, and whether GLU reported an error.
    dynamic_array<int> pending;
    bool failed = false;

    dynamic_array<TESSreal> vertices;
    int vertexSize = 2;
    dynamic_array<TESSindex> elements;
};

namespace
{
// GLU hands back the data pointer given with each vertex; a null pointer means "no data" to it, so
// point i travels as i + 1.
void* IndexToData(size_t index)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(index) + 1);
}

int DataToIndex(void* data)
{
    return static_cast<int>(reinterpret_cast<uintptr_t>(data) - 1);
}

void OnBegin(GLenum type, void* user)
{
    // An edge-flag callback is installed, so GLU only emits independent triangles.
    if (type != GL_TRIANGLES)
        static_cast<TESStesselator*>(user)->failed = true;
}

void OnVertex(void* data, void* user)
{
    static_cast<TESStesselator*>(user)->pending.push_back(DataToIndex(data));
}

void OnEdgeFlag(GLboolean, void*) {}

void OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** outData, void* user)
{
    TESStesselator* tess = static_cast<TESStesselator*>(user);
    const size_t index = tess->points.size() / 3;
    tess->points.push_back(coords[0]);
    tess->points.push_back(coords[1]);
    tess->points.push_back(coords[2]);
    *outData = IndexToData(index);
}

void OnError(GLenum error, void* user)
{
    TESStesselator* tess = static_cast<TESStesselator*>(user);
    if (!tess->failed)
        ErrorStringMsg("Tessellation failed with GLU error %u", static_cast<unsigned>(error));
    tess->failed = true;
}

GLenum ToGluWindingRule(int windingRule)
{
    switch (windingRule)
    {
        case TESS_WINDING_ODD:
            return GLU_TESS_WINDING_ODD;
        case TESS_WINDING_NONZERO:
            return GLU_TESS_WINDING_NONZERO;
        case TESS_WINDING_POSITIVE:
            return GLU_TESS_WINDING_POSITIVE;
        case TESS_WINDING_NEGATIVE:
            return GLU_TESS_WINDING_NEGATIVE;
        case TESS_WINDING_ABS_GEQ_TWO:
            return GLU_TESS_WINDING_ABS_GEQ_TWO;
        default:
            return 0;
    }
}

void ClearInput(TESStesselator* tess)
{
    tess->points.clear();
    tess->contourEnds.clear();
    tess->badContour = false;
}

// Runs GLU over the stored contours; the triangles' point indices land in `pending`.
bool RunGlu(TESStesselator* tess, GLenum windingRule, const TESSreal* normal)
{
    GLUtesselator* glu = gluNewTess();
    if (glu == nullptr)
    {
        ErrorString("Unable to create a GLU tessellator");
        return false;
    }
    gluTessCallback(glu, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(OnBegin));
    gluTessCallback(glu, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(OnVertex));
    gluTessCallback(glu, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(OnEdgeFlag));
    gluTessCallback(glu, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(OnCombine));
    gluTessCallback(glu, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(OnError));
    gluTessProperty(glu, GLU_TESS_WINDING_RULE, windingRule);
    // A zero normal asks GLU to derive the plane from the contours.
    if (normal != nullptr)
        gluTessNormal(glu, normal[0], normal[1], normal[2]);
    else
        gluTessNormal(glu, 0.0, 0.0, 0.0);

    // GLU copies each location while it is added, so the combine callback may grow `points`.
    const size_t inputPoints = tess->points.size() / 3;
    double location[3];
    gluTessBeginPolygon(glu, tess);
    size_t point = 0;
    for (int end : tess->contourEnds)
    {
        gluTessBeginContour(glu);
        for (; point < static_cast<size_t>(end) && point < inputPoints; ++point)
        {
            memcpy(location, tess->points.data() + point * 3, sizeof(location));
            gluTessVertex(glu, location, IndexToData(point));
        }
        gluTessEndContour(glu);
    }
    gluTessEndPolygon(glu);
    gluDeleteTess(glu);
    return !tess->failed && tess->pending.size() % 3 == 0;
}
} // namespace

TESStesselator* tessNewTess(const MemLabelId& label)
{
    return OXLEN_NEW(TESStesselator, label)(label);
}

void tessDeleteTess(TESStesselator* tess)
{
    if (tess != nullptr)
    {
        const MemLabelId label = tess->label;
        OXLEN_DELETE(tess, label);
    }
}

void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count)
{
    if (tess == nullptr || count <= 0)
        return;
    if ((size != 2 && size != 3) || pointer == nullptr || stride < static_cast<int>(size * sizeof(float)))
    {
        ErrorStringMsg("Tessellator contour rejected: %d coordinates, stride %d", size, stride);
        tess->badContour = true;
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(pointer);
    for (int i = 0; i < count; ++i)
    {
        float coordinates[3] = {0.0f, 0.0f, 0.0f};
        memcpy(coordinates, bytes + static_cast<size_t>(i) * static_cast<size_t>(stride), size * sizeof(float));
        for (float c : coordinates)
        {
            // GLU's sweep has no answer for NaN and clamps huge values with an error of its own.
            if (!std::isfinite(c))
            {
                if (!tess->badContour)
                    ErrorString("Tessellator contour rejected: a coordinate is not finite");
                tess->badContour = true;
            }
            tess->points.push_back(c);
        }
    }
    tess->contourEnds.push_back(static_cast<int>(tess->points.size() / 3));
}

int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                  const TESSreal* normal)
{
    if (tess == nullptr)
        return 0;
    tess->vertices.clear();
    tess->elements.clear();
    tess->pending.clear();
    tess->failed = false;
    tess->vertexSize = vertexSize == 3 ? 3 : 2;

    const GLenum gluRule = ToGluWindingRule(windingRule);
    if (gluRule == 0 || elementType != TESS_POLYGONS || polySize != 3 || (vertexSize != 2 && vertexSize != 3))
    {
        ErrorStringMsg("Tessellation rejected: winding rule %d, element type %d, polygon size %d, vertex size %d",
                       windingRule, elementType, polySize, vertexSize);
        ClearInput(tess);
        return 0;
    }
    if (tess->badContour)
    {
        ClearInput(tess);
        return 0;
    }
    if (tess->contourEnds.empty())
        return 1;

    const bool ok = RunGlu(tess, gluRule, normal);
    if (ok)
    {
        // Output vertices are numbered in the order the triangles first use them.
        dynamic_array<int> outputIndex(tess->points.size() / 3, -1, tess->label);
        tess->elements.reserve(tess->pending.size());
        for (int point : tess->pending)
        {
            int& index = outputIndex[static_cast<size_t>(point)];
            if (index < 0)
            {
                index = static_cast<int>(tess->vertices.size()) / vertexSize;
                for (int c = 0; c < vertexSize; ++c)
                    tess->vertices.push_back(static_cast<TESSreal>(tess->points[static_cast<size_t>(point) * 3 + c]));
            }
            tess->elements.push_back(index);
        }
    }
    tess->pending.clear_dealloc();
    ClearInput(tess);
    return ok ? 1 : 0;
}

int tessGetVertexCount(TESStesselator* tess)
{
    return tess != nullptr ? static_cast<int>(tess->vertices.size()) / tess->vertexSize : 0;
}

const TESSreal* tessGetVertices(TESStesselator* tess)
{
    return tess != nullptr ? tess->vertices.data() : nullptr;
}

int tessGetElementCount(TESStesselator* tess)
{
    return tess != nullptr ? static_cast<int>(tess->elements.size()) / 3 : 0;
}

const TESSindex* tessGetElements(TESStesselator* tess)
{
    return tess != nullptr ? tess->elements.data() : nullptr;
}
