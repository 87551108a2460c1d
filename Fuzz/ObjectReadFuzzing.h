#pragma once
// Shared by the fuzz targets of the object readers: the objects a stream is read into, made once
// after the registries start (a game object, a component and the tag manager, which the stream's
// references may also name), with the promises a read into each of them must keep whatever the
// stream held; and the input's stream cut into blocks of a chosen size. Included by the one source
// of such a target.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace fuzzing
{
class ReadObjects
{
public:
    static constexpr int kCount = 3;

    // The registries and the numbered classes are all that reading needs.
    ReadObjects()
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterAllClasses();
        TypeManager::Get().InitializeAllTypes();
        m_GameObject = Produce<GameObject>();
        m_Component = Produce<Oxlen::Component>();
        m_TagManager = Produce<TagManager>();
    }

    // Reads object `index` (0 the game object, 1 the component, 2 the tag manager) and checks it: a
    // game object holds no component that did not resolve, and the tag manager keeps its default
    // sorting layer.
    template <class TransferFunction>
    void ReadAndCheck(int index, TransferFunction& transfer)
    {
        switch (index)
        {
            case 0:
                m_GameObject->VirtualRedirectTransfer(transfer);
                for (int i = 0; i < m_GameObject->GetComponentCount(); ++i)
                    Check(m_GameObject->GetComponentPtrAtIndex(i) == m_Component);
                break;
            case 1:
                m_Component->VirtualRedirectTransfer(transfer);
                Check(m_Component->GetGameObjectPtr() == nullptr || m_Component->GetGameObjectPtr() == m_GameObject);
                break;
            default:
                m_TagManager->VirtualRedirectTransfer(transfer);
                Check(m_TagManager->GetSortingLayerUniqueIDFromValue(0) == 0);
                break;
        }
    }

private:
    template <typename T>
    static T* Produce()
    {
        Object* object = Object::Produce(TypeOf<Object>(), TypeOf<T>(), 0, kMemBaseObject, kCreateRegistered);
        Check(object != nullptr);
        return static_cast<T*>(object);
    }

    GameObject* m_GameObject = nullptr;
    Oxlen::Component* m_Component = nullptr;
    TagManager* m_TagManager = nullptr;
};

// A block source whose blocks point into the input, which has exactly the stream's size, so that a
// read past the stream's end is seen.
class StreamBlocks
{
public:
    StreamBlocks(const uint8_t* stream, size_t size, size_t blockSize)
        : m_Blocks(Cut(const_cast<uint8_t*>(stream), size, blockSize)),
          m_Source(m_Blocks.empty() ? nullptr : m_Blocks.data(), int(size), blockSize)
    {
    }

    MemoryCacherReadBlocks& Source() { return m_Source; }

private:
    static std::vector<uint8_t*> Cut(uint8_t* stream, size_t size, size_t blockSize)
    {
        std::vector<uint8_t*> blocks;
        for (size_t offset = 0; offset < size; offset += blockSize)
            blocks.push_back(stream + offset);
        return blocks;
    }

    std::vector<uint8_t*> m_Blocks;
    MemoryCacherReadBlocks m_Source;
};
} // namespace fuzzing
