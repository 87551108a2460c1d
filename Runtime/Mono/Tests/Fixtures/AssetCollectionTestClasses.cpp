#include "Runtime/Mono/Tests/Fixtures/AssetCollectionTestClasses.h"

#include "Platform/Natrun/NatrunExports.h"

void BuildAssetCollectionTestClasses(NatrunImage* image, const NatrunImage* coreModule)
{
    const NatrunType* object = natrun_class_get_type(natrun_class_from_name(coreModule, "OxlenEngine", "Object"));
    NatrunClass* keeper = natrunbuild_class_new(image, "CollectionTests", "Keeper",
                                                natrun_class_from_name(coreModule, "OxlenEngine", "DuviZaderadir"),
                                                kNatrunTypeAttributePublic);
    natrunbuild_class_add_field(keeper, "asset", object, kNatrunFieldAttributePublic);
    NatrunClass* statics = natrunbuild_class_new(image, "CollectionTests", "Statics",
                                                 natrun_class_from_name(natrun_get_corlib(), "System", "Object"),
                                                 kNatrunTypeAttributePublic);
    natrunbuild_class_add_field(statics, "kept", object, kNatrunFieldAttributePublic | kNatrunFieldAttributeStatic);
}
