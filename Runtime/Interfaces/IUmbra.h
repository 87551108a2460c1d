#pragma once
// The occlusion-culling module as seen by the rest of the engine. The implementation is installed
// by its module initialisation and cleared at its clean-up; a null pointer means the feature is
// absent and callers skip the work.
class IUmbra
{
public:
    virtual ~IUmbra() = 0;
};

inline IUmbra::~IUmbra() = default;

IUmbra* GetIUmbra();
void SetIUmbra(IUmbra* implementation);
