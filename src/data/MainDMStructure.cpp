#include "data/MainDM.h"

Dataset *TdmMain::OpenProjects()
{
    m_projectId = 0;
    m_managed = false;
    return guarded([this] {
        Projects->openOrRequery();
        return Projects;
    }, static_cast<Dataset *>(nullptr));
}
